#pragma once
// Gives the text engine the program's fonts: the seven embedded instances and their families, and
// the system's CJK and Arabic fonts when there are any.

#include "ui/text/registered_font.h"

namespace tolvane::ui {

class TextEngine;
struct LanguageCatalog;

// Replaces the engine's font definitions with build_font_definitions over the engine's defaults;
// `cjk` and `arabic` may be null.
void install_fonts(TextEngine& engine, SharedRegisteredFont cjk, SharedRegisteredFont arabic);

// The same with the system's fonts: the CJK font that load_cjk_fonts finds for `cjk_language`
// (passed only for a language that needs one; null for none) and the process's Arabic font, which
// is loaded on need (when text first has a character that no face before it has).
void install_fonts(TextEngine& engine, const LanguageCatalog* cjk_language);

}  // namespace tolvane::ui
