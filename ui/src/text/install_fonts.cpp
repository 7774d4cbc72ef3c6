/*
 * Builds the engine's font definitions from the defaults and the two given fonts, then replaces
 * the current ones.
 */
#include "ui/text/install_fonts.h"

#include <utility>

#include "ui/text/font_families.h"
#include "ui/text/text_engine.h"

namespace tolvane::ui {

void install_fonts(TextEngine& engine, SharedRegisteredFont cjk, SharedRegisteredFont arabic) {
  engine.set_font_definitions(build_font_definitions(default_font_definitions(), std::move(cjk), std::move(arabic)));
}

}  // namespace tolvane::ui
