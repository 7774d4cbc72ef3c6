#pragma once
// Strict base64 (RFC 4648, standard alphabet) for key texts and signatures.

#include <optional>
#include <string>
#include <string_view>

namespace tolvane::feed {

// The decoded bytes, or none unless the text is canonical base64: only the standard alphabet,
// "=" padding present and only at the end, no white space, and zero bits in the unused low bits
// of the last character. The empty text decodes to no bytes.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace tolvane::feed
