#pragma once
// The one text a release's version is shown under, on cards, in tables, toasts and notices.

#include <optional>
#include <string>

#include "model/brand_profile.h"
#include "model/release.h"
#include "model/semver.h"

namespace tolvane::model {

// The release title without the app's name and one blank in front ("Photo 2.1" of Photo gives
// "2.1"); the release's version label when the title does not begin so or has nothing after it.
std::string release_version_text(const ProfileApp& app, const Release& release);

// The release's version as the profile shows it: `release_version_text` under a catalog
// override, `version_label` otherwise.
std::string release_display_text(const BrandProfile& profile, const ProfileApp& app, const Release& release);

// An installed version as the app's known release is shown: that release's text when it is the
// same version; when the known release is named after a channel build ("1.4.2 r3" for 1.4.203),
// the installed version named so too ("1.0.0 r1" for 1.0.1); otherwise the version's own text.
std::string installed_display_text(const BrandProfile& profile, const SemVer& installed, const ProfileApp& app,
                                   const Release* known);

// A channel build's version "X.Y.Z rR" from its machine version X.Y.(100 Z + R), R being 1 to 99;
// none for any other version.
std::optional<std::string> channel_build_text(const SemVer& machine_version);

}  // namespace tolvane::model
