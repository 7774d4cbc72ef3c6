#pragma once
// Paths to and from the UTF-8 texts that records, events and messages carry.

#include <filesystem>
#include <string>
#include <string_view>

namespace tolvane::platform {

// The path a UTF-8 text names (on Windows through UTF-16, never the ANSI code page).
std::filesystem::path utf8_path(std::string_view text);

// The text of a path: as it is when it is valid Unicode, else with replacement characters.
std::string path_text(const std::filesystem::path& path);

}  // namespace tolvane::platform
