/*
 * Finds an app's icon in the profile and paints it centred and to scale; the first entry with a
 * matching id decides.
 */
#include "app_icon.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "model/brand_profile.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/image_cache.h"

namespace tolvane::ui {

bool paint_app_icon(Ui& ui, const model::BrandProfile& profile, std::string_view app_id, const Rect& box) {
  for (const model::ProfileIcon& icon : profile.icons) {
    if (icon.id != app_id) continue;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(icon.bytes.data());
    // SVG icons are drawn at twice the box's pixels so that they stay sharp when scaled down.
    const float ppp = ui.gui().pixels_per_point();
    const int pixels = static_cast<int>(std::ceil(std::max(box.width(), box.height()) * 2 * ppp));
    const CachedImage& image = ui.gui().images().get(icon.uri, std::span(bytes, icon.bytes.size()), pixels, pixels);
    // The icon exists but cannot be shown, so the caller still hears true; the check also keeps
    // the division below from meeting a zero size.
    if (!image.ok() || image.width <= 0 || image.height <= 0) return true;
    // The smaller ratio wins: a 200 by 100 image in a 40 by 40 box gets 0.2 and is painted 40 by
    // 20.
    const float scale =
        std::min(box.width() / static_cast<float>(image.width), box.height() / static_cast<float>(image.height));
    ui.image(image, Rect::from_centre_size(box.centre(), {image.width * scale, image.height * scale}));
    return true;
  }
  return false;
}

}  // namespace tolvane::ui
