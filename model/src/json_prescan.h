#pragma once
// A first pass over a JSON text for what the parser must not see as it is: a NUL byte, which its
// lexer takes for the end of the input, and well-formed numbers beyond a double's range, which it
// refuses. The parser then reads a copy in which such numbers have finite stand-ins.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::model::json_detail {

// A number beyond a double's range: its place in the text and among the document's numbers
// (counted from 0 in document order, as the parser reports them).
struct HugeNumber {
  std::size_t offset = 0;
  std::size_t length = 0;
  std::size_t index = 0;
};

struct Prescan {
  std::optional<std::size_t> nul;  // the offset of the first NUL byte
  std::vector<HugeNumber> huge;
};

Prescan prescan(std::string_view text);

// Whether a well-formed JSON number lies beyond a double's range as the parser reads it.
bool beyond_double(std::string_view number);

// The text with each huge number replaced by a finite one of the same length ("0.000…"), so that
// positions in error messages stay those of the text.
std::string with_finite_numbers(std::string_view text, const std::vector<HugeNumber>& huge);

// "line 1, column 3" of a byte offset, counted as the parser counts them.
std::string position_text(std::string_view text, std::size_t offset);

}  // namespace tolvane::model::json_detail
