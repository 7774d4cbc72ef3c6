#pragma once
// Shortening of texts that come from the network to a byte limit.

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane::model {

// A text of at most `limit` bytes stays whole; a longer one is cut at the largest UTF-8 character
// boundary at or below `limit` and "…" (U+2026) is appended, so the result has at most
// `limit` + 3 bytes.
std::string shorten_text(std::string_view text, std::size_t limit);

}  // namespace tolvane::model
