#include "ui/views/toasts/toasts_model.h"

#include <cmath>

#include "ui/app/frame_geometry.h"

namespace tolvane::ui {
namespace {

float round_to_32nd(float x) { return std::round(x * 32.0f) / 32.0f; }

}  // namespace

Rect toast_column(const Rect& screen, float height) {
  const Vec2 anchor = toast_anchor(screen);
  return {round_to_32nd(anchor.x - kToastWidth), anchor.y - height, round_to_32nd(anchor.x), anchor.y};
}

Shadow toast_shadow(const Palette& palette) {
  return {{0.0f, 8.0f}, 24.0f, 0.0f, premultiplied(0x000000, palette.dark ? 140 : 36)};
}

Colour toast_tone(const Palette& palette, const Toast& toast) { return toast.error ? palette.danger : palette.success; }

void remove_clicked_toast(std::vector<Toast>& toasts, const std::vector<bool>& clicked) {
  std::optional<std::size_t> last;
  for (std::size_t i = 0; i < clicked.size() && i < toasts.size(); ++i) {
    if (clicked[i]) last = i;
  }
  if (last) toasts.erase(toasts.begin() + static_cast<std::ptrdiff_t>(*last));
}

}  // namespace tolvane::ui
