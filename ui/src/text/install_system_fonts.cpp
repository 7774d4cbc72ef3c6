#include "ui/text/embedded_fonts.h"
#include "ui/text/font_families.h"
#include "ui/text/install_fonts.h"
#include "ui/text/script_fonts.h"
#include "ui/text/text_engine.h"

namespace tolvane::ui {

void install_fonts(TextEngine& engine, const LanguageCatalog* cjk_language) {
  SharedRegisteredFont cjk = cjk_language != nullptr ? load_cjk_fonts(*cjk_language, inter_font_data()) : nullptr;
  // The Arabic font is read when text first needs it: a start in a language without it never reads it.
  engine.set_font_definitions(build_font_definitions(default_font_definitions(), std::move(cjk), nullptr,
                                                     OnNeedFont{arabic_font, arabic_text_character}));
}

}  // namespace tolvane::ui
