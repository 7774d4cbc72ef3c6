#include "ui/app/release_version_text.h"

#include "model/version.h"

namespace tolvane::ui {

std::string release_version_text(const native::ProfileApp& app, const native::Release& release) {
  const std::string prefix = app.name + " ";
  if (release.name.size() > prefix.size() && release.name.starts_with(prefix)) return release.name.substr(prefix.size());
  return native::version_label(release);
}

}  // namespace tolvane::ui
