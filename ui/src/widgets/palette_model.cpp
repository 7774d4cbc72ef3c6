#include "ui/widgets/palette.h"

namespace tolvane::ui {

const Palette& palette_for(bool dark) { return dark ? DARK_PALETTE : LIGHT_PALETTE; }

}  // namespace tolvane::ui
