#include "ui/views/status_bar/status_bar_view.h"

#include <algorithm>
#include <string>

#include "model/brand_profile.h"
#include "ui/text_engine.h"
#include "ui/views/status_bar/status_bar_model.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/text.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {
namespace {

TextWidth caption_width(Gui& gui) {
  return [&gui](std::string_view text) { return text_galley(gui, text, 11.0f, "mono", 1.65f, WHITE).size().x; };
}

void check_line_area(Ui& ui, const std::string& line, const std::optional<LimitTexts>& limits, const Palette& palette) {
  const float area = ui.available_width();
  const float spacing = ui.style().spacing.item_spacing.x;
  const TextWidth limit_width = [&](std::string_view text) { return small_text_width(ui, text, palette.warning, spacing); };
  const LimitChoice choice = choose_limit_text(limits, area, limit_width);
  const float max_width = check_line_width(area, choice.width, ui.available_width());
  const std::string shown = cut_to_width(line, max_width, caption_width(ui.gui()));
  const Galley galley = text_galley(ui.gui(), shown, 11.0f, "mono", 1.65f, palette.text_faint);
  const Response r = ui.allocate("check-line", galley.size(), Sense::Hover);
  ui.paint_text({r.rect.left, r.rect.centre().y - galley.size().y / 2}, *galley.block, palette.text_faint);
  WidgetRecord record;
  record.id = "check-line";
  record.text = shown;
  record.label = line;
  record.role = WidgetRole::Label;
  record.tone = "faint";
  ui.record(r, std::move(record));
  if (shown != line) ui.hover_text(r, line);
  if (!limits) return;
  const std::string& limit = choice.short_text ? limits->short_text : limits->long_text;
  const TextFormat small = small_format();
  const std::string cut = cut_to_width(limit, std::max(0.0f, ui.available_width()), [&](std::string_view text) {
    return text_galley(ui.gui(), text, small.font.size, small.font.family, small.letter_spacing, palette.warning).size().x;
  });
  const Galley warning = text_galley(ui.gui(), cut, small.font.size, small.font.family, small.letter_spacing, palette.warning);
  const Response w = ui.allocate("github-limit", warning.size(), Sense::Hover);
  ui.paint_text({w.rect.left, w.rect.centre().y - warning.size().y / 2}, *warning.block, palette.warning);
  WidgetRecord warning_record;
  warning_record.id = "github-limit";
  warning_record.text = cut;
  warning_record.role = WidgetRole::Label;
  warning_record.tone = "warning";
  ui.record(w, std::move(warning_record));
  if (choice.short_text || cut != limit) ui.hover_text(w, limits->long_text);
}

}  // namespace

void social_links(Ui& ui, float size) {
  const Palette& palette = palette_for(ui.dark());
  for (const native::SocialAccount& account : native::active_profile().social_accounts) {
    const Response r = ui.allocate(account.network, {size, size}, Sense::Click);
    char first = account.network.empty() ? '?' : account.network[0];
    if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
    const std::string initial(1, first);
    const Galley galley = text_galley(ui.gui(), initial, size * 0.85f, "mono-bold", 0.0f, palette.text_muted);
    ui.stroke_rect(r.rect, {1.0f, r.hovered ? palette.contrast : palette.text_faint});
    ui.paint_text(r.rect.centre() - galley.size() * 0.5f, *galley.block, r.hovered ? palette.contrast : palette.text_muted);
    WidgetRecord record;
    record.id = account.network;
    record.label = account.network;
    record.role = WidgetRole::Link;
    ui.record(r, std::move(record));
    ui.hover_text(r, account.url);
    ui.pointing_hand(r);
    if (r.clicked) ui.gui().open_url(account.url);
  }
}

void status_bar(Ui& ui, LauncherApp& app) {
  const Palette& palette = palette_for(ui.dark());
  const std::int64_t now = app.backend->unix_now();
  const native::BrandProfile& profile = native::active_profile();
  const std::string line = check_line(app.refresh_running, app.settings.last_check, check_sources(app.apps), now);
  const std::optional<LimitTexts> limits = github_limit_texts(app.github_limit_until, now);
  const std::string platform = platform_line(app.platform_os, app.platform_arch, app.installs_supported);
  const std::vector<StatusLink> links = status_links(profile);
  const TextWidth measure = caption_width(ui.gui());
  const float spacing = ui.style().spacing.item_spacing.x;
  const bool fits = platform_line_fits(
      {ui.available_width(), status_links_width(links, measure), profile.social_accounts.size(), measure(platform), spacing});
  ui.row(true, [&](Ui& row) {
    if (fits) {
      mono_label(row, platform, palette.text_faint);
      row.add_space({16.0f, 0.0f});
    }
    social_links(row, kSocialIconSize);
    row.add_space({12.0f, 0.0f});
    // Neighbouring links stand 16 pt apart, the row's own spacing included.
    const float link_gap = std::max(0.0f, kStatusLinkSpacing - 2 * spacing);
    for (std::size_t i = 0; i < links.size(); ++i) {
      if (i > 0) row.add_space({link_gap, 0.0f});
      link_button(row, links[i].label, links[i].url);
    }
    row.add_space({16.0f, 0.0f});
    row.row(false, [&](Ui& area) { check_line_area(area, line, limits, palette); }, kStatusBarHeight);
  }, kStatusBarHeight);
}

void status_bar_panel(Gui& gui, LauncherApp& app) {
  PanelOptions options;
  options.fixed = kStatusBarHeight;
  options.fill = palette_for(current_theme_is_dark(gui)).background;
  options.margin = Vec2{kStatusBarMargin, 0.0f};
  gui.bottom_panel("footer", options, [&](Ui& ui) { status_bar(ui, app); });
}

}  // namespace tolvane::ui
