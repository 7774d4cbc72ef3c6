#pragma once
// Unicode case mapping of whole texts.

#include <string>
#include <string_view>

namespace tolvane::model {

// The Unicode default (language-neutral) full lower-case mapping of the whole text: every letter,
// not only ASCII, with the context rules such as a final capital sigma becoming "ς". Bytes that
// are not valid UTF-8 come out as U+FFFD.
std::string lower_case_full(std::string_view text);

}  // namespace tolvane::model
