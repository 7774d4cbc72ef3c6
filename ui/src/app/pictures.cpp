/*
 * Enters a product's pictures as pending and tells the caller whether to fetch them.
 */
#include "ui/app/pictures.h"

#include <variant>

namespace tolvane::ui {

bool ask_for_pictures(LauncherApp& app, const model::ProfileDetails& details) {
  bool ask = false;
  for (const model::ProfilePicture& shot : details.pictures) {
    // A key already present keeps its state; among those, a failed one asks again.
    const auto [entry, added] = app.pictures.try_emplace(PictureKey{details.id, shot.name}, picture::Pending{});
    if (added || std::holds_alternative<picture::Failed>(entry->second)) ask = true;
  }
  return ask;
}

}  // namespace tolvane::ui
