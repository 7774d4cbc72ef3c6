#pragma once
// Lower-case hexadecimal text and SHA-256 digests, for content hashes, key ids and cache names.

#include <string>
#include <string_view>

namespace tolvane::feed {

// Two characters per byte, high nibble first, digits "0123456789abcdef".
std::string hex_lower(std::string_view bytes);

// SHA-256 of the bytes as 64 lower-case hexadecimal characters.
std::string sha256_hex(std::string_view bytes);

}  // namespace tolvane::feed
