#pragma once
// The version text of a catalog app's release, taken from the release title where it names one.

#include <string>

#include "model/brand_profile.h"
#include "model/release.h"

namespace tolvane::ui {

// The release title without the app's name and one blank in front ("Photo 2.1" of Photo gives
// "2.1"); the release's version label when the title does not begin so or has nothing after it.
std::string release_version_text(const model::ProfileApp& app, const model::Release& release);

}  // namespace tolvane::ui
