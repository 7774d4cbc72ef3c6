#pragma once
// The one folded form in which the search compares texts: lower case, letters and digits only,
// words separated by single spaces, Arabic marks dropped and Arabic letter variants folded.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::search {

// Arabic marks, tatweel, zero-width and bidirectional formatting characters: dropped without
// splitting the word they stand in.
bool is_ignorable(char32_t c);

// The folded form of `text`; never fails (ill-formed UTF-8 reads as U+FFFD, a separator).
std::string normalize_text(std::string_view text);

// The words of `text`: the stretches between runs of Unicode White_Space, in order. Words are
// what a query's words must begin for a text to hold it; an ill-formed byte is no white space.
std::vector<std::string_view> split_words(std::string_view text);

// The next character of `text` at or after `pos` that is not ignorable, advancing `pos` past it;
// none at the end of the text.
std::optional<char32_t> next_significant_char(std::string_view text, std::size_t& pos);

}  // namespace tolvane::search
