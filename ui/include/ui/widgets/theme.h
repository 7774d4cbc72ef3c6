#pragma once
// The program's look on the toolkit's styles (ui/toolkit/style.h): the visuals derived from a
// Palette, and the program's spacing and its five text styles.

#include "ui/toolkit/style.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {

// The visuals of `palette`'s theme with every colour, stroke, corner and shadow the program sets.
Visuals build_visuals(const Palette& palette);

// The program's spacing and text styles (which replace the whole text-style table).
void apply_style_metrics(Style& style);

}  // namespace tolvane::ui
