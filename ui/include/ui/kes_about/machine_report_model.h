#pragma once
// The "This computer" report as text: the machine profile as pretty-printed JSON, which "Copy
// report" and the Tools menu put on the clipboard.

#include <string>

#include "base/result.h"
#include "feed/machine_profile.h"

namespace tolvane::ui {

// Every member in field order, two spaces per level, "\n" line ends, absent values as null and no
// line end after the last "}". Fails only for a text that is not valid UTF-8.
Result<std::string> profile_report_text(const feed::Profile& profile);

}  // namespace tolvane::ui
