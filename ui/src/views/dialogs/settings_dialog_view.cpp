/*
 * Draws the settings dialog as a catalog form or a sections form, chosen by the profile's
 * catalog_override flag. Both take a size from the window, fill a scroll area through callbacks in
 * DialogPages and pad short content to the full height. The buttons only set flags in the outcome,
 * which the caller acts on after drawing. The sections form draws its header and measures its
 * footer first, because the height of the scroll area between them depends on both.
 */
#include <algorithm>
#include <string>

#include "model/brand_profile.h"
#include "native/self_update/self_update.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/font_families.h"
#include "ui/toolkit/gui.h"
#include "ui/views/dialogs/dialog_contents.h"
#include "ui/views/dialogs/dialog_icons.h"
#include "ui/views/dialogs/overlay_model.h"
#include "ui/views/dialogs/settings_dialog_model.h"
#include "ui/views/dialogs/settings_dialog_rows.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/buttons.h"

namespace tolvane::ui {

namespace {

constexpr float kDoneMinWidth = 90.0f;

bool done_button(Ui& ui) {
  return ui.keyed("done", [&](Ui& k) { return text_button(k, tr("Done"), ButtonKind::Filled, kDoneMinWidth); }).clicked;
}

// Grows the column to `height` when its content stayed lower.
void fill_to(Ui& ui, const Rect& used, float height) {
  // Content 420 high in a dialog of 500 gets 80 of extra space; content that already reaches the
  // height is left alone.
  if (used.height() < height) ui.add_space({0.0f, height - used.height()});
}

void catalog_form(Ui& ui, DialogOutcome& outcome, LauncherApp& app, Vec2 window, const DialogPages& pages) {
  const bool rtl = interface_rtl();
  const Vec2 size = settings_dialog_size(window, true);
  // This runs on each draw but yields a request only when one is due. It comes before the body, so
  // the cache memory already exists when the body reads it.
  if (auto inspect = inspect_download_cache(app, ui.gui().now())) outcome.requests.push_back(std::move(*inspect));
  ui.column(
      rtl,
      [&](Ui& column) {
        const Rect used =
            column.column(rtl, [&](Ui& body) { settings_dialog_body(body, outcome, app, rtl, window, pages); });
        fill_to(column, used, size.y);
      },
      size.x);
}

void sections_form(Ui& ui, DialogOutcome& outcome, LauncherApp& app, const PlatformHooks& hooks, Vec2 window,
                   const DialogPages& pages) {
  const Vec2 size = settings_dialog_size(window, false);
  const Spacing& spacing = ui.style().spacing;
  ui.column(
      false,
      [&](Ui& column) {
        const Rect used = column.column(false, [&](Ui& inner) {
          const std::string subtitle = app.profile->launcher.name + " " + std::string(native::kBuiltinLauncherVersion);
          const Rect header = inner.column(
              false, [&](Ui& h) { dialog_header(h, &launcher_icon(*app.profile), tr("Settings"), subtitle); });
          // Both widths are measured before anything of the footer is drawn, since they decide
          // whether the buttons share a row or stack. Done must be measured with the same label
          // and minimum width that done_button uses, or the layout would be chosen for a button of
          // another size.
          const float quit = text_button_width(inner, tr("Quit Tolvane"), 0.0f);
          const float done = text_button_width(inner, tr("Done"), kDoneMinWidth);
          const SettingsFooter footer =
              settings_footer_layout(app.installs_supported, quit, done, spacing.item_spacing, inner.available_width());
          // The header has been drawn by now, so its real height can be passed in, whatever its
          // text needed.
          const float body = settings_sections_body_height(size.y, header.height(), footer, spacing.item_spacing.y);
          inner.scroll_area("settings-body", ScrollOptions::fitting(body, 6.0f), [&](Ui& page) {
            if (pages.settings_sections) pages.settings_sections(page, app, hooks);
          });
          inner.add_space({0.0f, 24.0f});
          settings_footer(inner, outcome, app, footer);
        });
        fill_to(column, used, size.y);
      },
      size.x);
}

}  // namespace

void settings_dialog_body(Ui& ui, DialogOutcome& outcome, LauncherApp& app, bool rtl, Vec2 window,
                          const DialogPages& pages) {
  bidi_label(ui, tr("Settings"), rtl, {24.0f, std::string(kProportionalFamily)}, BidiTone::Strong, interface_align());
  ui.scroll_area("kesmark-settings-body", ScrollOptions::fitting(settings_catalog_body_height(window)), [&](Ui& page) {
    if (!pages.settings_general) return;
    // The page gets a copy, or default values when nothing is remembered, so what it reads stays
    // the same even if it changes app while drawing.
    const DownloadCacheMemory cache = app.memory.download_cache.value_or(DownloadCacheMemory{});
    // The width leaves a gap for the scroll bar and is held at 1 or more, so a very narrow window
    // cannot produce a zero or negative width.
    page.column(
        false, [&](Ui& inner) { pages.settings_general(inner, app, rtl, cache); },
        std::max(1.0f, page.available_width() - kSettingsScrollBarGap));
  });
  ui.add_space({0.0f, 12.0f});
  if (ui.keyed("done", [&](Ui& k) {
          return bidi_button(k, tr("Done"), rtl, BidiButtonStyle::Accent, 100.0f, 34.0f);
        }).clicked)
    outcome.close = true;
}

void settings_footer(Ui& ui, DialogOutcome& outcome, const LauncherApp& app, const SettingsFooter& layout) {
  if (layout.stacked) {
    if (quit_button(ui, app.installs_supported)) outcome.quit = true;
    // done_button stands first in the "or" because it also draws the button: with the operands
    // swapped, a close that was already set would skip the call and the button would vanish for
    // that frame. The "or" keeps that earlier close.
    ui.row(true, [&](Ui& row) { outcome.close = done_button(row) || outcome.close; });
    return;
  }
  ui.row(interface_rtl(), [&](Ui& row) {
    // Quit is drawn first and takes the leading side; the nested row then fills from the right,
    // which puts Done at the right edge in a left-to-right interface.
    if (quit_button(row, app.installs_supported)) outcome.quit = true;
    row.row(true, [&](Ui& done) { outcome.close = done_button(done) || outcome.close; });
  });
}

void settings_dialog(Ui& ui, DialogOutcome& outcome, LauncherApp& app, const PlatformHooks& hooks,
                     const DialogPages& pages) {
  const Vec2 window = ui.gui().screen_rect().size();
  if (app.profile->catalog_override) {
    catalog_form(ui, outcome, app, window, pages);
  } else {
    sections_form(ui, outcome, app, hooks, window, pages);
  }
}

}  // namespace tolvane::ui
