#pragma once
// The "This computer" report: a machine profile as label and value rows, in English or Arabic.

#include <string>
#include <string_view>
#include <vector>

#include "feed/machine_profile.h"

namespace tolvane::feed {

struct ReportRow {
  std::string label;
  std::string value;

  friend bool operator==(const ReportRow&, const ReportRow&) = default;
};

// The rows in their fixed order. Arabic when the language tag, cut at its first "_" or "-", is
// "ar" in any ASCII case; English for every other tag. The macOS arm64 row, the three Linux rows
// and the probe-status row appear only where they apply.
std::vector<ReportRow> machine_report_rows(const Profile& profile, std::string_view language);

}  // namespace tolvane::feed
