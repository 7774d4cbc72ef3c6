/*
 * Chooses the version text shown for releases and installed apps. With catalog_override set, a
 * release's own name is tried before version_label. An installed version takes its known release's
 * text or build style, else prints as semver.
 */
#include "model/release_display.h"

#include "model/version.h"

namespace tolvane::model {

std::string release_version_text(const ProfileApp& app, const Release& release) {
  // The release's own name when it reads "{app name} {version}".
  const std::size_t prefix = app.name.size() + 1;
  // Strictly longer than the prefix, so the result is never empty: "Foo 1.2" gives "1.2", while
  // "Foo " falls through.
  if (release.name.size() > prefix && release.name.starts_with(app.name) && release.name[app.name.size()] == ' ')
    return release.name.substr(prefix);
  return version_label(release);
}

std::string release_display_text(const BrandProfile& profile, const ProfileApp& app, const Release& release) {
  return profile.catalog_override ? release_version_text(app, release) : version_label(release);
}

// 1.2.1203 gives "1.2.12 r3"; 1.2.1200 has revision 0 and gives none.
std::optional<std::string> channel_build_text(const SemVer& machine_version) {
  const std::uint64_t revision = machine_version.patch % 100;
  if (!machine_version.pre.empty() || !machine_version.build.empty() || revision == 0) return std::nullopt;
  return std::to_string(machine_version.major) + "." + std::to_string(machine_version.minor) + "." +
         std::to_string(machine_version.patch / 100) + " r" + std::to_string(revision);
}

std::string installed_display_text(const BrandProfile& profile, const SemVer& installed, const ProfileApp& app,
                                   const Release* known) {
  if (known && known->version) {
    const std::string known_text = release_display_text(profile, app, *known);
    if (*known->version == installed && !known_text.empty()) return known_text;
    const std::optional<std::string> known_build = channel_build_text(*known->version);
    // A match means the known release is shown in build style, so the installed one is too where
    // it can be.
    if (known_build && *known_build == known_text) {
      if (std::optional<std::string> text = channel_build_text(installed)) return *text;
    }
  }
  return to_string(installed);
}

}  // namespace tolvane::model
