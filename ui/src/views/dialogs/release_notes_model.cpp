/*
 * Finds the app and release that a release notes dialog is about and builds its heading, giving
 * nothing when either is not found.
 */
#include "ui/views/dialogs/release_notes_model.h"

#include "model/release_display.h"
#include "model/version.h"

namespace tolvane::ui {

std::optional<ReleaseNotesSubject> release_notes_subject(const std::vector<AppRow>& apps, std::string_view app_id,
                                                         bool catalog_form) {
  const AppRow* row = find_app_row(apps, app_id);
  if (row == nullptr) return std::nullopt;
  const model::Release* release = known_release(*row);
  if (release == nullptr) return std::nullopt;
  const std::string version =
      catalog_form ? model::release_version_text(*row->app, *release) : model::version_label(*release);
  // The subject points at data of the app list, so use it only while that list stays unchanged.
  return ReleaseNotesSubject{row, release, row->app->name + " " + version};
}

}  // namespace tolvane::ui
