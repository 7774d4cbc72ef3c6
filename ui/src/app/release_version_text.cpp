#include "ui/app/release_version_text.h"

#include "model/version.h"

namespace tolvane::ui {

std::string release_version_text(const model::ProfileApp& app, const model::Release& release) {
  const std::string prefix = app.name + " ";
  if (release.name.size() > prefix.size() && release.name.starts_with(prefix))
    return release.name.substr(prefix.size());
  return model::version_label(release);
}

}  // namespace tolvane::ui
