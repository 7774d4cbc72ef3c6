#pragma once
// The Noto fonts of the test machine (fonts-noto-core, fonts-noto-cjk), read as registered fonts.

#include <memory>

#include "ui/text/registered_font.h"
#include "ui/text/script_fonts.h"

namespace tolvane::ui::testing {

inline const char* const kNotoArabicPaths[] = {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                               "/usr/share/fonts/opentype/noto/NotoSansArabic-Regular.ttf"};
inline const char* const kNotoCjkPaths[] = {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                                            "/usr/share/fonts/truetype/noto/NotoSansCJK-Regular.ttc"};

// The first readable file of `paths` as a registered font (face 0); null when none exists.
template <std::size_t N>
SharedRegisteredFont read_system_font(const char* const (&paths)[N]) {
  for (const char* path : paths) {
    auto bytes = read_font_file(path);
    if (!bytes) continue;
    auto font = std::make_shared<RegisteredFont>();
    font->bytes = FontBytes::owned(std::move(bytes).value());
    return font;
  }
  return nullptr;
}

inline SharedRegisteredFont noto_arabic() { return read_system_font(kNotoArabicPaths); }
inline SharedRegisteredFont noto_cjk() { return read_system_font(kNotoCjkPaths); }

}  // namespace tolvane::ui::testing
