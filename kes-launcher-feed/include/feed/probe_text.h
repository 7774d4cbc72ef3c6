#pragma once
// The rules for the texts the probes read from the system: cleaning them, and reading an
// architecture name.

#include <optional>
#include <string>
#include <string_view>

#include "feed/machine_profile.h"

namespace tolvane::feed {

// "x86_64", "amd64", "x64" → x64; "aarch64", "arm64" → arm64; "i386" … "i686", "x86" → x86;
// anything else → other. Surrounding white space and ASCII case do not count.
Arch parse_arch(std::string_view name);

// A text read from the system, with white space and NUL characters stripped from both ends;
// absent when nothing is left, when a control character remains, or when it is not valid UTF-8.
std::optional<std::string> clean_probe_text(std::string_view text);

}  // namespace tolvane::feed
