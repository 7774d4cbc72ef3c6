#include "ui/app/release_version_text.h"

#include "model/version.h"

namespace tolvane::ui {

std::string release_version_text(const model::ProfileApp& app, const model::Release& release) {
  // The release's own name when it reads "{app name} {version}".
  const std::size_t prefix = app.name.size() + 1;
  if (release.name.size() > prefix && release.name.starts_with(app.name) && release.name[app.name.size()] == ' ')
    return release.name.substr(prefix);
  return model::version_label(release);
}

}  // namespace tolvane::ui
