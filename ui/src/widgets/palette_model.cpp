/*
 * Returns a reference to the dark or light shared palette.
 */
#include "ui/widgets/palette.h"

namespace tolvane::ui {

const Palette& palette_for(bool dark) { return dark ? kDarkPalette : kLightPalette; }

}  // namespace tolvane::ui
