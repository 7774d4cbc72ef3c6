/*
 * Builds the data behind the library's filter chips and its bulk update button. Each count walks
 * the rows and puts a fresh app_state through passes_filter, the test next_visible_row also uses,
 * so the numbers ignore the search text. Nothing is cached: each call reads the rows and settings
 * as they stand.
 */
#include "ui/views/library/filter_chips_model.h"

#include "ui/app/app_state.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/views/library/library_view_model.h"

namespace tolvane::ui {
namespace {

std::size_t count_in_filter(const LauncherApp& app, Filter filter) {
  std::size_t count = 0;
  for (const AppRow& row : app.apps) {
    const bool hidden = app.settings.hidden.contains(row.id());
    if (passes_filter(filter, hidden, app_state(row, app.platform_os, app.platform_arch, app.installs_supported))) {
      ++count;
    }
  }
  return count;
}

}  // namespace

std::vector<FilterChip> filter_chip_list(const LauncherApp& app) {
  std::vector<FilterChip> chips{
      {Filter::All, std::string(tr("All")), std::string(tr("Every Vellum app")), 0, false},
      {Filter::Installed, std::string(tr_ctx(current_language(), "filter", "Installed")),
       std::string(tr("Apps on this computer")), 0, false},
      {Filter::Updates, std::string(tr("Updates")), std::string(tr("Installed apps with a newer version")), 0, true},
      {Filter::NotInstalled, std::string(tr("Not installed")), std::string(tr("Apps you can install")), 0, false},
  };
  // Keeps just the first entry, so All must stay first above. Hidden is added after this cut and
  // therefore survives it.
  if (!app.installs_supported) chips.resize(1);
  if (!app.settings.hidden.empty()) {
    chips.push_back({Filter::Hidden, std::string(tr("Hidden Apps")), std::string(tr("Apps you hid")), 0, false});
  }
  for (FilterChip& chip : chips) chip.count = count_in_filter(app, chip.value);
  return chips;
}

std::size_t library_update_count(const LauncherApp& app) { return count_in_filter(app, Filter::Updates); }

std::vector<std::string> update_all_ids(const LauncherApp& app) {
  std::vector<std::string> ids;
  for (const AppRow& row : app.apps) {
    // The result can be shorter than library_update_count, which tests neither progress nor
    // build_blocked: with three updates, one of them in progress, the count is 3 and two ids come
    // back.
    if (app.settings.hidden.contains(row.id()) || row.progress) continue;
    if (app_state(row, app.platform_os, app.platform_arch, app.installs_supported) != AppState::UpdateAvailable)
      continue;
    // Any non-zero byte blocks the build, as everywhere else.
    if (build_blocked(row)) continue;
    ids.push_back(row.id());
  }
  return ids;
}

std::string library_update_all_label(std::size_t count) {
  if (count == 1) return std::string(tr("Update 1 app"));
  const std::string digits = std::to_string(count);
  return fill_placeholders(tr("Update all ({count})"), {{"count", digits}});
}

// The gap beside the caption counts too: a 30 wide caption with 8 spacing needs 38, and exactly 38
// still fits.
bool sort_caption_fits(float remaining_width, float caption_width, float item_spacing) {
  return remaining_width >= caption_width + item_spacing;
}

}  // namespace tolvane::ui
