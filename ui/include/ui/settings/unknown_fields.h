#pragma once
// Fields of a stored record that this program does not know, because a newer one wrote them.
//
// Each is held as the text it was read from, from its name to the end of its value, byte for byte,
// beside the name of the known field it followed there. Every save writes it back right after that
// field, or before the first field when it came first, so that the newer program, started again,
// finds its setting where it left it. The text is never read as a value: when the user changes a
// known neighbour, the neighbour is written with its new value and the unknown field stays as it
// was, in the same place.

#include <string>
#include <string_view>
#include <vector>

namespace tolvane::ui {

struct UnknownField {
  std::string after;  // the known field it followed in the text read; empty when it came first
  std::string text;   // `name: value`, as read

  friend bool operator==(const UnknownField&, const UnknownField&) = default;
};

using UnknownFields = std::vector<UnknownField>;

}  // namespace tolvane::ui
