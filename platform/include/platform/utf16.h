#pragma once
// UTF-8 <-> UTF-16 conversion for the Windows APIs and the registry's string values.

#include <optional>
#include <string>
#include <string_view>

namespace tolvane::platform {

// Strict: nullopt when `utf8` is not valid UTF-8.
std::optional<std::u16string> utf8_to_utf16(std::string_view utf8);

// Lossy: unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view utf16);

// Strict: nullopt when `utf16` holds an unpaired surrogate.
std::optional<std::string> utf16_to_utf8_strict(std::u16string_view utf16);

}  // namespace tolvane::platform
