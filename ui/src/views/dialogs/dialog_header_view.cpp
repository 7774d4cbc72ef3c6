/*
 * Draws the top of a dialog: an optional icon beside a title and an optional subtitle, with a gap
 * below. The row and its inner column follow the interface's direction, so the icon moves to the
 * right in a right-to-left language. The icon's place is taken before its image is looked up, so a
 * failed image leaves the title where it was.
 */
#include <algorithm>
#include <cmath>
#include <span>

#include "ui/toolkit/gui.h"
#include "ui/toolkit/image_cache.h"
#include "ui/views/dialogs/overlay_model.h"
#include "ui/views/dialogs/overlays.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/text.h"
#include "ui/widgets/text_format.h"

namespace tolvane::ui {

namespace {

constexpr float kIconSize = 40.0f;

void header_icon(Ui& ui, const model::ProfileIcon& icon) {
  const Response response = ui.allocate("dialog-icon", {kIconSize, kIconSize}, Sense::Hover);
  // A view of the icon's own bytes, not a copy.
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(icon.bytes.data()), icon.bytes.size());
  // SVG icons are drawn at twice their size in pixels, sharp when scaled down.
  const int pixels = static_cast<int>(std::lround(2 * kIconSize * ui.gui().pixels_per_point()));
  const CachedImage& image = ui.gui().images().get(icon.uri, bytes, pixels, pixels);
  if (image.ok() && image.width > 0 && image.height > 0) {
    // The smaller ratio fits the whole image without distortion: 80 by 40 pixels gives 0.5 and a
    // size of 40 by 20, centred in the square.
    const float scale = std::min(kIconSize / image.width, kIconSize / image.height);
    const Vec2 size{image.width * scale, image.height * scale};
    ui.image(image, Rect::from_centre_size(response.rect.centre(), size));
  }
  WidgetRecord record;
  record.id = "dialog-icon";
  record.text = icon.uri;
  record.role = WidgetRole::Image;
  // The title beside it names the app already; its address means nothing to a listener.
  record.decorative = true;
  ui.record(response, std::move(record));
}

}  // namespace

void dialog_header(Ui& ui, const model::ProfileIcon* icon, std::string_view title, std::string_view subtitle) {
  const Palette& palette = palette_for(ui.dark());
  const bool rtl = interface_rtl();
  ui.row(rtl, [&](Ui& row) {
    if (icon != nullptr) header_icon(row, *icon);
    row.add_space({4.0f, 0.0f});
    row.column(
        rtl,
        [&](Ui& column) {
          styled_label(column, display_text_format(title, 22.0f, palette.contrast));
          if (!subtitle.empty()) mono_label(column, subtitle, palette.text_faint);
        },
        0.0f, 4.0f);
  });
  ui.add_space({0.0f, 14.0f});
}

}  // namespace tolvane::ui
