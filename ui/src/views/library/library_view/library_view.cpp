/*
 * Draws the library page from top to bottom: launcher update banner, announcements, filter row and
 * the scrolling app list. library_view repairs the filter first and computes the ids only after
 * the filter row has run, so the list follows a filter change at once. The banners go through
 * framed, which keeps each frame's content height in the gui memory from one frame to the next.
 */
#include "ui/views/library/library_view.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/i18n/translation_catalog.h"
#include "ui/kes_navigation/navigation_model.h"
#include "ui/toolkit/gui.h"
#include "ui/views/library/banners_model.h"
#include "ui/views/library/banners_view.h"
#include "ui/views/library/cards_grid_view.h"
#include "ui/views/library/filter_chips_view.h"
#include "ui/views/library/library_view_model.h"
#include "ui/widgets/button_model.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {
namespace {

struct FrameLook {
  Stroke stroke;
  Colour fill = kTransparentColour;
  float margin_x = 0.0f;
  float margin_y = 0.0f;
};

// A filled, outlined frame around `content`, as tall as the content was last frame (the fill is
// painted before the content, which is measured as it is drawn).
void framed(Ui& ui, const std::string& id, const FrameLook& look, const std::function<void(Ui&)>& content) {
  // The key names both the stored height and the allocated widget, so ids must differ within a
  // frame; two banners sharing one would keep overwriting each other's height.
  const std::string key = "library-frame-" + id;
  const float fallback = ui.style().spacing.interaction_size.y;
  // A reference into the gui memory: assigning to inner below is what saves the height. The first
  // frame has nothing measured and starts from the larger of the two default heights.
  float& inner = ui.gui().memory().get_or_insert<float>(key, std::max(fallback, kButtonHeight));
  const Response frame = ui.allocate(key, {ui.available_width(), inner + 2 * look.margin_y}, Sense::Hover);
  ui.fill_rect(frame.rect, look.fill);
  ui.stroke_rect(frame.rect, look.stroke);
  const Rect area = frame.rect.expand(0.0f);
  const Rect inside{area.left + look.margin_x, area.top + look.margin_y, area.right - look.margin_x,
                    area.bottom - look.margin_y};
  const float measured = ui.column_at(inside, false, content).height();
  // The half point tolerance stops tiny differences from asking for repaints without end. If inner
  // is 32 and the content measures 50, with a margin of 10 this frame is drawn 52 tall and the
  // next one 70.
  if (std::abs(measured - inner) > 0.5f) {
    inner = measured;
    ui.gui().request_repaint(RepaintDelay::Now);
  }
}

}  // namespace

void library_view(Ui& ui, LauncherApp& app, Colour caption) {
  // Has to come before the chips and the id list, which both read the filter.
  repair_filter(app.settings);
  const Palette& palette = palette_for(ui.dark());
  if (!app.dialog && app.launcher_release) {
    // A copy, because the banner also receives app: the release it was given stays valid even if
    // app.launcher_release changes meanwhile.
    const model::Release release = *app.launcher_release;
    const FrameLook look{{1.0f, scale_colour(palette.accent, 153.0f / 255.0f)},
                         scale_colour(palette.accent, (palette.dark ? 26.0f : 18.0f) / 255.0f),
                         16.0f,
                         10.0f};
    framed(ui, "launcher-update", look, [&](Ui& inner) { launcher_banner_slot(inner, app, release); });
    ui.add_space({0.0f, 14.0f});
  }
  for (const model::Notice& notice : visible_announcements(app)) {
    const FrameLook look{{1.0f, palette.hairline}, palette.sunken, 14.0f, 10.0f};
    framed(ui, "notice-" + notice.id, look, [&](Ui& inner) { notice_banners(inner, app.settings, notice); });
    ui.add_space({0.0f, 8.0f});
  }
  // With a catalog override the ids are chosen by navigation category, not by filter, so the chips
  // and the toolbar are left out.
  if (!app.profile->catalog_override) {
    ui.row(current_language().code == "ar", [&](Ui& row) { filter_chips(row, app); });
  }
  ui.add_space({0.0f, 18.0f});
  // Both branches end in a shared pointer, which keeps the list alive while the scroll area draws
  // from it.
  const std::shared_ptr<const std::vector<std::string>> ids =
      app.profile->catalog_override ? visible_app_ids(app, *library_facts(app))
                                    : std::make_shared<const std::vector<std::string>>(visible_app_ids(app));
  ui.scroll_area("library-body", ScrollOptions::filling(app.settings.view == ViewMode::Table), [&](Ui& body) {
    if (!app.awaiting_catalog) cards_grid(body, app, *ids, caption);
  });
}

}  // namespace tolvane::ui
