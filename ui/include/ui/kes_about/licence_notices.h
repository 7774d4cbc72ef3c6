#pragma once
// The licence notices the about dialog shows: the program's own licences, the notice of what it
// displays, then every library and font it ships with its copyright statement, in this order.

#include <string>
#include <string_view>
#include <vector>

namespace tolvane::ui {

struct LicenceNotice {
  std::string_view title;  // "Third-party notices" is translated when shown; the others are names
  std::string_view text;
  std::vector<std::string> paragraphs;  // of `text`, by licence_paragraphs
};

// Runs of lines between blank ones (or the copyright files' " ." lines), each joined with single
// spaces, so that they wrap at the page's width instead of at 80 columns.
std::vector<std::string> licence_paragraphs(std::string_view text);

const std::vector<LicenceNotice>& licence_notices();

// The notice of what the program displays, whose title is translated.
inline constexpr std::string_view kThirdPartyNoticesTitle = "Third-party notices";

}  // namespace tolvane::ui
