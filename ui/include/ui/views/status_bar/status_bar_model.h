#pragma once
// The status bar's texts and fit rules: the check line with its sources, the GitHub limit texts,
// the platform line, the links, whether the platform line fits, which limit text is shown and how
// a text is cut to a width with "…".

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/app/app_row.h"
#include "ui/app/launcher_app.h"

namespace tolvane::ui {

// The width of a text in the font a caller lays it out in.
using TextWidth = std::function<float(std::string_view text)>;

inline constexpr float kStatusBarHeight = 34.0f;
inline constexpr float kStatusBarMargin = 20.0f;
inline constexpr float kStatusLinkSpacing = 16.0f;
inline constexpr float kSocialIconSize = 13.0f;
// The room the check line keeps before the platform line is dropped.
inline constexpr float kCheckLineRoom = 300.0f;

// Which sources answered the counted checks: rows with a release, coming soon or not yet
// released count; rows not available here or not checked do not.
struct CheckSources {
  bool api = false;
  bool github = false;
};
CheckSources check_sources(const std::vector<AppRow>& apps);

// A last check in which an app's download index could not be fetched or trusted.
struct FailedCheck {
  std::optional<std::int64_t> next_check;  // Unix seconds; none when no check is scheduled
};

// "Checking for updates…", "Checked {ago} · using {sources}", "Checked {ago}" or "Not checked yet";
// after a failed check "Check failed {ago} · next check in {min} min" or "Check failed {ago}".
std::string check_line(bool refresh_running, std::optional<std::int64_t> last_check, CheckSources sources,
                       std::int64_t now, const std::optional<FailedCheck>& failed = std::nullopt);

struct LimitTexts {
  std::string long_text;
  std::string short_text;
};
// The limit texts while GitHub's limit holds (now < until); the minutes left are at least 1.
std::optional<LimitTexts> github_limit_texts(std::optional<std::int64_t> until, std::int64_t now);

// "Installing for {platform}" or "Downloads for {platform}"; "No downloads for this system" for
// the operating system byte 255.
std::string platform_line(std::uint8_t os, std::uint8_t arch, bool installs_supported);

struct StatusLink {
  std::string label;  // translated
  std::string url;
  friend bool operator==(const StatusLink&, const StatusLink&) = default;
};
// Community, source repository and web site, those with an address, in that order.
std::vector<StatusLink> status_links(const model::BrandProfile& profile);

// Widths the fit test works on.
struct StatusFitInput {
  float available = 0.0f;
  float links_width = 0.0f;  // labels with " ↗" plus 16 between neighbours
  std::size_t social_icons = 0;
  float platform_width = 0.0f;  // the platform line alone
  float item_spacing = 0.0f;
};
// The sum of the links' label widths (each with " ↗") and 16 between neighbours.
float status_links_width(const std::vector<StatusLink>& links, const TextWidth& width);
// Whether the platform line is shown: the check line keeps at least 300 pt.
bool platform_line_fits(const StatusFitInput& input);

// Which limit text the check area shows and what width it takes.
struct LimitChoice {
  bool short_text = false;  // the short text, with the long one as hover text
  float width = 0.0f;       // 0 without limit texts
};
// The long text when it needs at most 70 % of the area's width `area`; else the short one.
// `width` measures a limit text as shown (small text plus the item spacing).
LimitChoice choose_limit_text(const std::optional<LimitTexts>& texts, float area, const TextWidth& width);
// The width the check line may take beside the limit text.
float check_line_width(float area, float limit_width, float available);

// `text` when it fits `max_width`, else its longest prefix (whole characters) followed by "…"
// that fits, or "…" alone.
std::string cut_to_width(std::string_view text, float max_width, const TextWidth& width);

}  // namespace tolvane::ui
