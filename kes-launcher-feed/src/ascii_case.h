#pragma once
// A whole text with its ASCII letters lowered, for the feed library's matching of names, tags and
// endings; other bytes are left as they are.

#include <string>
#include <string_view>

#include "native/ascii.h"

namespace tolvane::feed {

inline std::string lowered_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = native::lower_ascii(c);
  return out;
}

}  // namespace tolvane::feed
