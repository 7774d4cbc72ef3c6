#pragma once
// ASCII lowering of whole texts of fixed formats (schemes, hosts, digests).

#include <algorithm>
#include <string>
#include <string_view>

#include "base/ascii.h"

namespace tolvane::feed {

// The text with "A" to "Z" turned to "a" to "z"; every other byte as it is.
inline std::string lower_ascii_letters(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower_ascii);
  return out;
}

}  // namespace tolvane::feed
