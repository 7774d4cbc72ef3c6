#pragma once
// What the release notes dialog shows of one app: its row, the latest release and the heading.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/release.h"
#include "ui/app/app_row.h"

namespace tolvane::ui {

struct ReleaseNotesSubject {
  const AppRow* row = nullptr;
  const model::Release* release = nullptr;
  std::string heading;  // the app's name, a blank and the version text of the form
};

// The first row with the app id and its known release; none when there is no such row or it has
// no release. The catalog form takes the version from the release title, the other the label.
std::optional<ReleaseNotesSubject> release_notes_subject(const std::vector<AppRow>& apps, std::string_view app_id,
                                                         bool catalog_form);

}  // namespace tolvane::ui
