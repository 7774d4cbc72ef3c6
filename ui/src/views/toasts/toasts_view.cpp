#include "ui/views/toasts/toasts_view.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "bidi/bidi_layout.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/ui.h"
#include "ui/views/toasts/toasts_model.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {
namespace {

constexpr Vec2 kToastMargin{14.0f, 10.0f};

struct ToastLayout {
  std::string text;
  bidi::BidiLayout layout;
  float height = 0.0f;  // of the frame
};

}  // namespace

void toasts_layer(Gui& gui, LauncherApp& app) {
  drop_expired_toasts(app.toasts, gui.now());
  if (app.toasts.empty()) return;
  const Palette& palette = palette_for(current_theme_is_dark(gui));
  const bool rtl = current_language().code == "ar";
  const bidi::FontId font = gui.style().font(TextStyle::Body);
  const float text_width = kToastWidth - 2 * kToastMargin.x - kToastSquare - gui.style().spacing.item_spacing.x;
  std::vector<ToastLayout> layouts;
  float total = 0.0f;
  // A line as it is laid out: as one paragraph, wider than any toast.
  const MeasureLine measure = [&](std::string_view line) {
    return bidi::layout_bidi_paragraphs(gui.text_engine(), line, rtl, font, std::numeric_limits<float>::max()).width;
  };
  for (const Toast& toast : app.toasts) {
    ToastLayout entry;
    entry.text = toast_text(toast);
    // Broken into lines here, so that a path or a phrase in the other direction wraps too; each
    // line is then a paragraph of its own.
    const std::vector<std::string> broken = toast_lines(entry.text, rtl, text_width, measure);
    std::string lines;
    for (std::size_t i = 0; i < broken.size(); ++i) {
      if (i > 0) lines += '\n';
      lines += broken[i];
    }
    entry.layout = bidi::layout_bidi_paragraphs(gui.text_engine(), lines, rtl, font, text_width);
    // Whole points, so that the window the toast is drawn in keeps its bottom on the anchor.
    entry.height = std::ceil(std::max(entry.layout.height, kToastSquare) + 2 * kToastMargin.y);
    total += entry.height + kToastGap;
    layouts.push_back(std::move(entry));
  }
  total -= kToastGap;  // gaps only between toasts: the newest ends at the anchor
  const Rect column = toast_column(gui.screen_rect(), total);
  std::vector<bool> clicked(app.toasts.size(), false);
  float top = column.top;
  WidgetRecord region;
  region.id = "toasts";
  region.label = tr("Notifications");
  region.role = WidgetRole::Region;
  gui.widget_log().open_container(std::move(region));
  for (std::size_t i = 0; i < app.toasts.size(); ++i) {
    const Toast& toast = app.toasts[i];
    const ToastLayout& entry = layouts[i];
    const Rect frame{column.left, top, column.right, top + entry.height};
    top = frame.bottom + kToastGap;
    const Colour tone = toast_tone(palette, toast);
    // Known by the toast's own number: when an older toast ends, the others keep their focus.
    const std::string id = "toast-" + std::to_string(toast.id);
    gui.area(
        id, frame, Order::Foreground,
        [&](Ui& ui) {
          const Response r = ui.interact("toast", frame, Sense::Click);
          ui.stroke_rect(frame, {1.0f, palette.border});
          const float middle = frame.top + kToastMargin.y + std::max(entry.layout.height, kToastSquare) / 2;
          const Rect square = rtl ? Rect::from_centre_size({frame.right - kToastMargin.x - kToastSquare / 2, middle},
                                                           {kToastSquare, kToastSquare})
                                  : Rect::from_centre_size({frame.left + kToastMargin.x + kToastSquare / 2, middle},
                                                           {kToastSquare, kToastSquare});
          ui.fill_rect(square, tone);
          const float text_left = rtl ? frame.left + kToastMargin.x : square.right + gui.style().spacing.item_spacing.x;
          const float text_top = frame.top + kToastMargin.y;
          bidi::paint_bidi_lines(entry.layout, ui.text_painter(),
                                 {text_left, text_top, text_left + text_width, text_top + entry.layout.height},
                                 rtl ? bidi::BidiAlign::Right : bidi::BidiAlign::Left, palette.text_strong);
          WidgetRecord record;
          record.id = id;
          record.text = entry.text;
          // Read out when it appears; an error at once, over what is being read.
          record.role = WidgetRole::Alert;
          record.assertive = toast.error;
          record.tone = toast.error ? "error" : "success";
          ui.record(r, std::move(record));
          clicked[i] = r.clicked;
        },
        palette.background, toast_shadow(palette));
  }
  gui.widget_log().close_container();
  remove_clicked_toast(app.toasts, clicked);
}

}  // namespace tolvane::ui
