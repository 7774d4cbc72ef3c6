/*
 * Builds the default settings: the records' own member defaults, with feed::default_repository()
 * appended to the repository list.
 */
#include "ui/settings/kes_settings.h"
#include "ui/settings/settings.h"

namespace tolvane::ui {

KesSettings default_kes_settings() {
  KesSettings settings;
  settings.repositories.push_back(feed::default_repository());
  return settings;
}

Settings default_settings() {
  Settings settings;
  settings.kesmark = default_kes_settings();
  return settings;
}

}  // namespace tolvane::ui
