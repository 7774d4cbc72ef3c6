// Builds without librsvg (the Windows cross build) show no SVG pictures.
#include "../svg_rasteriser.h"

namespace tolvane::ui {

bool svg_rasteriser_available() { return false; }

Result<DecodedImage> rasterise_svg(std::span<const std::uint8_t>, int, int) {
  return make_error("SVG pictures aren't supported in this build");
}

}  // namespace tolvane::ui
