/*
 * Lays out the refresh, update and settings buttons and turns a click on one into a change or
 * request on the app. The widths are measured before anything is drawn, so that the buttons can be
 * parted into rows that fit the available width. The rows are then drawn in order, and a button
 * acts in the same pass that reports its click. The list of apps to update is taken once per pass
 * and feeds the label, the enabled state and the requests alike.
 */
#include "ui/views/toolbar/toolbar_view.h"

#include <limits>
#include <string>
#include <vector>

#include "bidi/bidi_layout.h"
#include "ui/app/pending_updates.h"
#include "ui/app/refresh_requests.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/text_engine.h"
#include "ui/views/glyphs/glyphs_view.h"
#include "ui/views/toolbar/toolbar_model.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/button_model.h"

namespace tolvane::ui {
namespace {

// Shares the font style and the size rule with bidi_button, so that the rows are planned with the
// width the button will ask for. The infinite width keeps the label from wrapping.
float bidi_button_width(Ui& ui, std::string_view text) {
  const auto layout = ui.text_engine().layout_paragraphs(text, false, ui.style().font(TextStyle::Button),
                                                         std::numeric_limits<float>::infinity());
  return bidi_button_size({layout->width, layout->height}, ui.style().spacing, 0.0f, kCompactButtonHeight).x;
}

}  // namespace

void top_toolbar(Ui& ui, LauncherApp& app) {
  const bool rtl = current_language().code == "ar";
  const std::vector<std::string> candidates = next_update_all_app(app);
  const std::string update_all = update_all_label(candidates.size());
  const std::string_view refresh = tr("Refresh");
  const float spacing = ui.style().spacing.item_spacing.x;
  // Indexed by button number: 0 is refresh, 1 is update all and 2 is settings. The drawing loop
  // tests the same numbers, so the order here and there must agree.
  const float widths[] = {bidi_button_width(ui, refresh), bidi_button_width(ui, update_all),
                          bidi_button_size({14.0f, 14.0f}, ui.style().spacing, 28.0f, 28.0f).x};
  // Buttons go into rows as long as they fit; a button wider than the whole row gets one alone.
  std::vector<std::vector<int>> rows(1);
  float used = 0.0f;
  const float width = ui.available_width();
  for (int i = 0; i < 3; ++i) {
    // With widths 60, 100 and 28, a spacing of 8 and 170 available, the second button brings the
    // row to 168 and stays; the third would make 204 and opens a new row.
    const float need = (rows.back().empty() ? 0.0f : spacing) + widths[i];
    if (!rows.back().empty() && used + need > width) {
      rows.emplace_back();
      used = 0.0f;
    }
    // `need` may still hold the spacing of the row just closed, so the first button of a row
    // counts its bare width.
    used += rows.back().size() == 0 ? widths[i] : need;
    rows.back().push_back(i);
  }
  for (const std::vector<int>& row : rows) {
    ui.row(
        rtl,
        [&](Ui& r) {
          // Known by what they do: their texts follow the language and the count of updates.
          for (const int button : row) {
            if (button == 0 && r.keyed("refresh", [&](Ui& k) {
                                  return bidi_button(k, refresh, rtl, BidiButtonStyle::Standard, 0.0f,
                                                     kCompactButtonHeight);
                                }).clicked) {
              request_refresh(app);
            }
            if (button == 1) {
              // With nothing to update the button is still drawn, but disabled. The `return`
              // inside leaves just this lambda, so the rest of the row is still drawn.
              r.enable_scope(!candidates.empty(), [&](Ui& scope) {
                if (!scope
                         .keyed("update-all",
                                [&](Ui& k) {
                                  return bidi_button(k, update_all, rtl, BidiButtonStyle::Standard, 0.0f,
                                                     kCompactButtonHeight);
                                })
                         .clicked)
                  return;
                for (const std::string& id : candidates) app.backend->submit(native::request::Install{id, app.profile});
              });
            }
            if (button == 2 && r.keyed("settings", [&](Ui& k) {
                                  return glyph_bidi_button(k, ChromeGlyph::Gear, "\u2699", tr("Settings"));
                                }).clicked) {
              app.dialog = dialog::Settings{};
            }
          }
        },
        kCompactButtonHeight);
  }
}

void toolbar_panel(Gui& gui, LauncherApp& app) {
  gui.top_panel("kesmark-toolbar", PanelOptions{.min = 20.0f}, [&](Ui& ui) {
    ui.accessible_container(WidgetRole::Region, "toolbar", tr("Toolbar"),
                            [&](Ui& region) { top_toolbar(region, app); });
  });
}

}  // namespace tolvane::ui
