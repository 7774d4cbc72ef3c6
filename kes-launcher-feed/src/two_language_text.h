#pragma once
// A fixed text of this library in English and in Arabic.

#include <string_view>

namespace tolvane::feed {

struct TwoLanguageText {
  std::string_view en;
  std::string_view ar;
};

}  // namespace tolvane::feed
