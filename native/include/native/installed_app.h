#pragma once
// The detected installation of an app.

#include <optional>

#include "native/semver.h"

namespace tolvane::native {

struct InstalledApp {
  std::optional<SemVer> version;  // none when the installed version could not be read
};

}  // namespace tolvane::native
