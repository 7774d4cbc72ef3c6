#include "ui/text/embedded_fonts.h"
#include "ui/text/install_fonts.h"
#include "ui/text/script_fonts.h"

namespace tolvane::ui {

void install_fonts(TextEngine& engine, const LanguageCatalog* cjk_language) {
  SharedRegisteredFont cjk = cjk_language != nullptr ? load_cjk_fonts(*cjk_language, inter_font_data()) : nullptr;
  install_fonts(engine, std::move(cjk), arabic_font());
}

}  // namespace tolvane::ui
