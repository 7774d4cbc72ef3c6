/*
 * Draws the status bar at the bottom of the window from the values the status bar model works out.
 * status_bar_panel opens the panel and calls status_bar, which gathers the texts first, because
 * the platform line appears only if the whole row has room. The row then fills from the right
 * edge, and the check line and limit text share what is left. Measuring and painting both go
 * through LineText, so what was judged to fit is what gets drawn.
 */
#include "ui/views/status_bar/status_bar_view.h"

#include <algorithm>
#include <limits>
#include <string>

#include "bidi/bidi_layout.h"

#include "model/brand_profile.h"
#include "ui/app/check_schedule.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/text_engine.h"
#include "ui/views/status_bar/status_bar_model.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/text.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {
namespace {

// One line of the bar's text: in the caption font (or the small one), laid out right to left in
// Arabic, where letter spacing would break the joined letters. A line that is painted is laid out
// into the area's next text handle; one only measured goes through the engine's cache.
class LineText {
 public:
  LineText(Ui& ui, std::string_view text, bool small, bool rtl, TextHandle* handle) : handle_(handle) {
    const TextFormat format = small ? small_format() : caption_format();
    if (handle_ != nullptr) {
      if (rtl) {
        // The infinite width keeps the text on a single line.
        handle_->update(ui.text_engine(), text, true, format.font, std::numeric_limits<float>::infinity());
      } else {
        handle_->update_block(ui.text_engine(), text, format.font, format.letter_spacing);
      }
      size_ = {handle_->width(), handle_->height()};
    } else if (rtl) {
      const auto paragraphs =
          ui.text_engine().layout_paragraphs(text, true, format.font, std::numeric_limits<float>::infinity());
      size_ = {paragraphs->width, paragraphs->height};
    } else {
      // Only the size is used, so the colour passed here has no effect.
      size_ = text_galley(ui.gui(), text, format.font.size, format.font.family, format.letter_spacing, kWhite).size();
    }
  }
  Vec2 size() const { return size_; }
  // Only a line laid out into a handle.
  void paint(Ui& ui, const Rect& rect, Colour colour) const {
    if (handle_ == nullptr) return;
    // Centres the line vertically in the rectangle it was given.
    const float top = rect.centre().y - size_.y / 2;
    ui.paint_text(*handle_, Rect::from_min_size({rect.left, top}, size_), bidi::BidiAlign::Left, colour);
  }

 private:
  // Borrowed, not owned; null for a line that is only measured.
  TextHandle* handle_;
  Vec2 size_;
};

bool arabic() { return current_language().code == "ar"; }

// The returned function holds `ui` by reference and must not outlive it. The direction is fixed
// when it is made.
TextWidth line_width(Ui& ui, bool small) {
  const bool rtl = arabic();
  return [&ui, small, rtl](std::string_view text) { return LineText(ui, text, small, rtl, nullptr).size().x; };
}

// A label of one line of the bar's text; `label` is what it tells assistive technology.
Response line_label(Ui& ui, std::string_view id, const std::string& shown, const std::string& label, bool small,
                    Colour colour, std::string_view tone) {
  // Laid out before the space is allocated, because the allocation needs the text's size; painting
  // needs the rectangle that comes back.
  const LineText text(ui, shown, small, arabic(), &ui.text_handle());
  const Response r = ui.allocate(id, text.size(), Sense::Hover);
  text.paint(ui, r.rect, colour);
  WidgetRecord record;
  record.id = std::string(id);
  record.text = shown;
  record.label = label;
  record.role = WidgetRole::Label;
  record.tone = std::string(tone);
  ui.record(r, std::move(record));
  return r;
}

void check_line_area(Ui& ui, const std::string& line, const std::optional<LimitTexts>& limits, const Palette& palette) {
  // Taken while the area is still empty, since both texts get their share from the full width.
  const float area = ui.available_width();
  const float spacing = ui.style().spacing.item_spacing.x;
  const TextWidth small = line_width(ui, true);
  // Counts the gap in front of the limit text as part of it, so the check line leaves room for
  // both.
  const TextWidth limit_width = [&](std::string_view text) { return small(text) + spacing; };
  const LimitChoice choice = choose_limit_text(limits, area, limit_width);
  const float max_width = check_line_width(area, choice.width, ui.available_width());
  // Measured in the caption font, the same one line_label is told to use below.
  const std::string shown = cut_to_width(line, max_width, line_width(ui, false));
  const Response r = line_label(ui, "check-line", shown, line, false, palette.text_faint, "faint");
  if (shown != line) ui.hover_text(r, line, arabic());
  if (!limits) return;
  const std::string& limit = choice.short_text ? limits->short_text : limits->long_text;
  // The available width is asked for again because the check line has now taken its part; the
  // limit text is cut to the rest.
  const std::string cut = cut_to_width(limit, std::max(0.0f, ui.available_width()), small);
  const Response w = line_label(ui, "github-limit", cut, limit, true, palette.warning, "warning");
  // The long text is offered on hover whenever the user does not see it in full, either because
  // the short one stands in or because it was cut.
  if (choice.short_text || cut != limit) ui.hover_text(w, limits->long_text, arabic());
}

}  // namespace

void status_bar(Ui& ui, LauncherApp& app) {
  const Palette& palette = palette_for(ui.dark());
  // Read once, so the check line and the limit text count from the same moment.
  const std::int64_t now = app.backend->unix_now();
  const model::BrandProfile& profile = *app.profile;
  std::optional<FailedCheck> failed;
  // With no failed checks this stays empty, and check_line reports the last check as a normal one.
  if (app.failed_checks > 0) failed = FailedCheck{next_check_at(app, profile.catalog_override)};
  const std::string line =
      check_line(app.refresh_running, app.settings.last_check, check_sources(app.apps), now, failed);
  const std::optional<LimitTexts> limits = github_limit_texts(app.github_limit_until, now);
  const std::string platform = platform_line(app.platform_os, app.platform_arch, app.installs_supported);
  const std::vector<StatusLink> links = status_links(profile);
  const TextWidth measure = line_width(ui, false);
  const float spacing = ui.style().spacing.item_spacing.x;
  // The values are given by position and must follow the field order of StatusFitInput. The
  // platform text and the links are measured in the caption font.
  const bool fits = platform_line_fits({ui.available_width(), status_links_width(links, measure),
                                        profile.social_accounts.size(), measure(platform), spacing});
  // Runs from the right edge in every language, so the platform line, when shown, is rightmost.
  ui.row(
      true,
      [&](Ui& row) {
        if (fits) {
          line_label(row, platform, platform, platform, false, palette.text_faint, "caption");
          row.add_space({16.0f, 0.0f});
        }
        social_links(row, profile, kSocialIconSize);
        row.add_space({12.0f, 0.0f});
        // Neighbouring links stand 16 pt apart, the row's own spacing included.
        const float link_gap = std::max(0.0f, kStatusLinkSpacing - 2 * spacing);
        for (std::size_t i = 0; i < links.size(); ++i) {
          // The spacer is an item too, so the row's spacing falls on both sides of it: with 4 pt
          // spacing it is 16 - 8 = 8 wide, and 4 + 8 + 4 makes 16.
          if (i > 0) row.add_space({link_gap, 0.0f});
          // Keyed by address because the label is translated and changes with the language.
          row.keyed("link-" + links[i].url, [&](Ui& k) { return link_button(k, links[i].label, links[i].url); });
        }
        row.add_space({16.0f, 0.0f});
        // Must come last, as it uses the width the other items leave. It runs left to right, so
        // the check line starts at the left and the limit text follows it.
        row.row(
            false, [&](Ui& area) { check_line_area(area, line, limits, palette); }, kStatusBarHeight);
      },
      kStatusBarHeight);
}

void status_bar_panel(Gui& gui, LauncherApp& app) {
  PanelOptions options;
  options.fixed = kStatusBarHeight;
  // The theme is read from `gui` because the panel's Ui does not exist yet.
  options.fill = palette_for(current_theme_is_dark(gui)).background;
  options.margin = Vec2{kStatusBarMargin, 0.0f};
  options.separator = false;
  gui.bottom_panel("footer", options, [&](Ui& ui) {
    // Groups the whole bar into one named region for assistive technology.
    ui.accessible_container(WidgetRole::Region, "status-bar", tr("Status bar"),
                            [&](Ui& region) { status_bar(region, app); });
  });
}

}  // namespace tolvane::ui
