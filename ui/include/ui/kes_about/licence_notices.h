#pragma once
// The licence notices the about dialog shows: the program's own licences, the notice of what it
// displays, then every library and font it ships with its copyright statement, in this order.

#include <string_view>
#include <vector>

namespace tolvane::ui {

struct LicenceNotice {
  std::string_view title;  // "Third-party notices" is translated when shown; the others are names
  std::string_view text;
};

const std::vector<LicenceNotice>& licence_notices();

// The notice of what the program displays, whose title is translated.
inline constexpr std::string_view kThirdPartyNoticesTitle = "Third-party notices";

}  // namespace tolvane::ui
