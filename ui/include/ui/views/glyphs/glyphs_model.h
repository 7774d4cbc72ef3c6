#pragma once
// The gear and the turning arrow of the settings and update-check buttons as line segments: the
// embedded fonts have neither "⚙" nor "⟳", so the chrome draws them. Pure.

#include <cstdint>
#include <vector>

#include "ui/toolkit/geometry.h"
#include "ui/widgets/button_model.h"

namespace tolvane::ui {

enum class ChromeGlyph : std::uint8_t { Gear, Refresh };

// The glyph's strokes around `centre`, `size` points across.
GlyphShape chrome_glyph_shape(ChromeGlyph glyph, Vec2 centre, float size);

}  // namespace tolvane::ui
