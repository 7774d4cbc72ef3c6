/*
 * Chooses the version text of an app row from the installed version, the latest known release and
 * the app's state. Rows installed with a known version are settled first, then rows with a known
 * release, then the rest. Two small helpers split dot-separated text and add up line heights.
 */
#include "ui/widgets/version_line_model.h"

#include <algorithm>
#include <optional>

#include "model/brand_profile.h"
#include "model/version.h"
#include "ui/app/app_texts.h"
#include "ui/app/format.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {

std::string version_line(const AppRow& row, AppState state) {
  if (row.profile->catalog_override) return app_meta_line(row);
  const model::SemVer* installed_semver = installed_version(row);
  // A row can be installed without a known version, so this value and is_installed are tested
  // separately.
  const std::optional<std::string> installed =
      installed_semver ? std::optional(model::to_string(*installed_semver)) : std::nullopt;
  const model::Release* release = known_release(row);
  const std::optional<std::string> latest = release ? std::optional(model::version_label(*release)) : std::nullopt;
  std::string date;
  // Without a publication date the string stays empty and can be appended with no further check.
  if (release && release->published_at) date.append(" · ").append(format_date(*release->published_at));
  const bool is_installed = row.installed.has_value();

  if (installed && is_installed) {
    if (state == AppState::UpToDate)
      return fill_placeholders(tr("Version {version}"), {{"version", *installed}}) + date;
    if (latest && state == AppState::UpdateAvailable) {
      return fill_placeholders(tr("{version} installed → {latest} released"),
                               {{"version", *installed}, {"latest", *latest}}) +
             date;
    }
    // Other states with both versions known land here, as in "1.2.0 installed · latest 1.3.0", and
    // leave the date out.
    if (latest) {
      return fill_placeholders(tr("{installed} installed · latest {latest}"),
                               {{"installed", *installed}, {"latest", *latest}});
    }
    return fill_placeholders(tr("Version {version} installed"), {{"version", *installed}});
  }
  if (latest) {
    if (is_installed) return fill_placeholders(tr("Installed · latest {latest}"), {{"latest", *latest}});
    return fill_placeholders(tr("Version {latest}"), {{"latest", *latest}}) + date;
  }
  if (is_installed) return std::string(tr("Installed"));
  if (state == AppState::ComingSoon) return std::string(tr("No release published yet"));
  // A space rather than an empty string, so the line still holds a character.
  return " ";
}

// Splits "a · b" into "a" and "b", and returns one piece for text without a separator, even empty
// text. The pieces are views into the caller's text, which must outlive them.
std::vector<std::string_view> split_dot_row(std::string_view text) {
  static constexpr std::string_view kSeparator = " · ";
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t at = text.find(kSeparator);
    if (at == std::string_view::npos) break;
    pieces.push_back(text.substr(0, at));
    text.remove_prefix(at + kSeparator.size());
  }
  pieces.push_back(text);
  return pieces;
}

// The gap between the lines is 4, so heights of 14 and 12 give 30.
float stacked_height(float first_line, float second_line) { return std::max(first_line + 4.0f + second_line, 0.0f); }

}  // namespace tolvane::ui
