/*
 * Works out what the status bar says and how much of it fits, without drawing. The check results
 * of the app rows are reduced to their sources, which check_line turns into a sentence; the GitHub
 * limit yields a long and a short text. The width functions then share the space between them.
 * Text is measured through a function passed in by the caller, which must use the font the text is
 * drawn in.
 */
#include "ui/views/status_bar/status_bar_model.h"

#include <algorithm>
#include <variant>

#include "base/utf8.h"
#include "model/asset_choice.h"
#include "ui/app/format.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/widgets/button_model.h"

namespace tolvane::ui {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

}  // namespace

CheckSources check_sources(const std::vector<AppRow>& apps) {
  CheckSources sources;
  for (const AppRow& row : apps) {
    // Rows without a usable check result are skipped first, so their status value does not count
    // as a source.
    if (!row.check || std::holds_alternative<native::CheckNotAvailable>(*row.check)) continue;
    if (row.check_status == 0) sources.api = true;
    if (row.check_status == 1) sources.github = true;
  }
  return sources;
}

// The cases are in order of precedence: a running check hides everything else, and a failure is
// mentioned only when there is a last check time to go with it.
std::string check_line(bool refresh_running, std::optional<std::int64_t> last_check, CheckSources sources,
                       std::int64_t now, const std::optional<FailedCheck>& failed) {
  if (refresh_running) return std::string(tr("Checking for updates\u2026"));
  if (!last_check) return std::string(tr("Not checked yet"));
  const std::string ago = relative_time(*last_check, now);
  if (failed) {
    if (!failed->next_check) return fill_placeholders(tr("Check failed {ago}"), {{"ago", ago}});
    // Whole minutes, rounded up: a check due in 30 s is "in 1 min".
    const std::int64_t minutes = std::max<std::int64_t>(1, (*failed->next_check - now + 59) / 60);
    // A time already past still reads as 1 min, and one 61 s away gives (61 + 59) / 60 = 2.
    const std::string next = tr_plural(current_language(), static_cast<std::uint64_t>(minutes), "next check in {n} min",
                                       "next check in {n} min");
    return fill_placeholders(tr("Check failed {ago} \u00B7 {next}"), {{"ago", ago}, {"next", next}});
  }
  std::string named;
  if (sources.api && sources.github) {
    named = fill_placeholders(tr("{a} and {b}"), {{"a", "Kesmark API"}, {"b", "GitHub"}});
  } else if (sources.api) {
    named = "Kesmark API";
  } else if (sources.github) {
    named = "GitHub";
  }
  // With no source known, the shorter sentence avoids an empty name after "using".
  if (named.empty()) return fill_placeholders(tr("Checked {ago}"), {{"ago", ago}});
  return fill_placeholders(tr("Checked {ago} \u00B7 using {sources}"), {{"ago", ago}, {"sources", named}});
}

std::optional<LimitTexts> github_limit_texts(std::optional<std::int64_t> until, std::int64_t now) {
  // The limit counts as over in the very second of `until`.
  if (!until || now >= *until) return std::nullopt;
  // Rounded down here, unlike the next check: 150 s gives 2 and 119 s gives 1. The next line
  // raises 0 to 1, so the text never promises 0 min.
  std::int64_t minutes = (*until - now) / 60;
  if (minutes < 2) minutes = 1;
  const LanguageCatalog& language = current_language();
  const auto n = static_cast<std::uint64_t>(minutes);
  return LimitTexts{
      "\u00B7 " + tr_plural(language, n, "GitHub's hourly limit was reached; full details return in {n} min",
                            "GitHub's hourly limit was reached; full details return in {n} min"),
      "\u00B7 " + tr_plural(language, n, "GitHub limit hit; back in {n} min", "GitHub limit hit; back in {n} min")};
}

std::string platform_line(std::uint8_t os, std::uint8_t arch, bool installs_supported) {
  // 255 marks a system without downloads and must be handled before the cast to HostOs.
  if (os == 255) return std::string(tr("No downloads for this system"));
  std::string platform(model::host_os_name(static_cast<model::HostOs>(os)));
  if (os != 1) {
    platform += ' ';
    platform += model::host_arch_name(static_cast<model::HostArch>(arch));
  }
  return fill_placeholders(installs_supported ? tr("Installing for {platform}") : tr("Downloads for {platform}"),
                           {{"platform", platform}});
}

// Missing and empty addresses are left out, so the bar has no dead links. The order here is the
// order in which the bar places them.
std::vector<StatusLink> status_links(const model::BrandProfile& profile) {
  std::vector<StatusLink> links;
  if (profile.community_url && !profile.community_url->empty()) {
    links.push_back({std::string(tr("Discord")), *profile.community_url});
  }
  if (profile.github_url && !profile.github_url->empty())
    links.push_back({std::string(tr("GitHub")), *profile.github_url});
  if (!profile.site_url.empty()) links.push_back({std::string(tr("Website")), profile.site_url});
  return links;
}

float status_links_width(const std::vector<StatusLink>& links, const TextWidth& width) {
  float total = 0.0f;
  for (const StatusLink& link : links) total += width(link_label(link.label));
  // Gaps lie only between links: three links have two, and one has none.
  if (links.size() > 1) total += kStatusLinkSpacing * static_cast<float>(links.size() - 1);
  return total;
}

bool platform_line_fits(const StatusFitInput& in) {
  // The fixed widths mirror the spacers that status_bar adds, so change both together. With 900
  // available, 2 icons, links of 150, a platform text of 200 and spacing of 8, 900 - 42 - 12 - 150
  // - 16 - 24 - 224 leaves 432 to compare with kCheckLineRoom.
  const float icons = 21.0f * static_cast<float>(in.social_icons);
  const float platform = in.platform_width + 16.0f + in.item_spacing;
  return in.available - icons - 12.0f - in.links_width - 16.0f - 3.0f * in.item_spacing - platform >= kCheckLineRoom;
}

LimitChoice choose_limit_text(const std::optional<LimitTexts>& texts, float area, const TextWidth& width) {
  if (!texts) return {};
  const float long_width = width(texts->long_text);
  // The long text may take up to 70% of the area: in 500 it is used up to a width of 350.
  if (long_width <= 0.7f * area) return {false, long_width};
  return {true, width(texts->short_text)};
}

float check_line_width(float area, float limit_width, float available) {
  // The check line gets what the limit text leaves, but at least 30% of the area: with 500 and a
  // limit text of 400 it gets 150, not 100. It never exceeds `available` or drops below zero.
  return std::max(0.0f, std::min(std::max(area - limit_width, 0.3f * area), available));
}

std::string cut_to_width(std::string_view text, float max_width, const TextWidth& width) {
  if (width(text) <= max_width) return std::string(text);
  // Character boundaries, then the longest prefix whose cut form fits (widths grow with length).
  std::vector<std::size_t> ends;
  // Each entry is the byte offset just past one character, so a cut cannot split a UTF-8 sequence.
  for (std::size_t pos = 0; pos < text.size();) {
    next_code_point(text, pos);
    ends.push_back(pos);
  }
  std::size_t low = 0;  // characters known to fit
  std::size_t high = ends.size();
  while (low < high) {
    // Rounding up keeps `mid` at 1 or more, which ends[mid - 1] needs, and ends the search: with
    // low 0 and high 1, rounding down would give 0 and make no progress.
    const std::size_t mid = (low + high + 1) / 2;
    std::string candidate(text.substr(0, ends[mid - 1]));
    candidate += kEllipsis;
    if (width(candidate) <= max_width) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  // When not even one character fits, the ellipsis alone is returned, even if it is wider than
  // `max_width`.
  std::string cut(text.substr(0, low == 0 ? 0 : ends[low - 1]));
  cut += kEllipsis;
  return cut;
}

}  // namespace tolvane::ui
