// install_fonts over the system's fonts: "CJK" only for a language that is given one, "Arabic"
// always listed and read on need, and the same shared fonts on every later call.

#include "ui/text/install_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ui/i18n/translation_catalog.h"
#include "ui/text/script_fonts.h"
#include "ui/text/text_engine.h"

namespace tolvane::ui {
namespace {

// The result of the search is dereferenced directly, so the code must be spelled exactly as an
// entry of kLanguages.
const LanguageCatalog& language(std::string_view code) {
  const auto found = std::find_if(kLanguages.begin(), kLanguages.end(), [&](const auto& l) { return l.code == code; });
  return *found;
}

// True when the name is in the list of every family; one family without it is enough for false.
bool listed(const FontDefinitions& definitions, const std::string& name) {
  return std::all_of(definitions.families.begin(), definitions.families.end(), [&](const auto& family) {
    return std::find(family.second.begin(), family.second.end(), name) != family.second.end();
  });
}

TEST(InstallFonts, WithoutALanguageNoFamilyHasCjkAndArabicIsLoadedOnNeed) {
  TextEngine engine;
  install_fonts(engine, nullptr);
  const FontDefinitions& definitions = engine.font_definitions();
  EXPECT_FALSE(definitions.fonts.contains("CJK"));
  for (const auto& [family, names] : definitions.families) {
    EXPECT_EQ(std::count(names.begin(), names.end(), "CJK"), 0) << family;
  }
  // Listed before the symbols only, and read when a character needs it.
  EXPECT_FALSE(definitions.fonts.contains("Arabic"));
  // This has to stop the test on failure, because at("Arabic") below throws for a missing key.
  ASSERT_TRUE(definitions.loaded_on_need.contains("Arabic"));
  for (const auto& [family, names] : definitions.families) {
    // The index size() - 2 is unsigned and would wrap around for a shorter list.
    ASSERT_GE(names.size(), 2u) << family;
    EXPECT_EQ(names[names.size() - 2], "Arabic") << family;
  }
  // The loader hands out the same shared font as arabic_font(), so the comparison also holds when
  // both are null.
  EXPECT_EQ(definitions.loaded_on_need.at("Arabic").load(), arabic_font());
  if (arabic_font() == nullptr) GTEST_SKIP() << "no Arabic font on this system (fonts-noto-core)";
  const auto block = engine.layout("\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", bidi::FontId{14.0f, "proportional"});
  ASSERT_FALSE(block->glyphs.empty());
  // A glyph stores an index into the block's face_names, which shows the font that really supplied
  // it.
  for (const ShapedGlyph& glyph : block->glyphs) EXPECT_EQ(block->face_names[glyph.face], "Arabic");
}

TEST(InstallFonts, AChineseInterfaceAddsTheCjkFontBeforeArabicAndReusesItLater) {
  const LanguageCatalog& chinese = language("zh-CN");
  TextEngine engine;
  install_fonts(engine, &chinese);
  // A copy, not a reference: the second install_fonts below works on the engine's own definitions,
  // and the two states are compared.
  const FontDefinitions first = engine.font_definitions();
  if (!first.fonts.contains("CJK")) GTEST_SKIP() << "no Chinese font on this system (fonts-noto-cjk)";
  EXPECT_TRUE(listed(first, "CJK"));
  for (const auto& [family, names] : first.families) {
    const auto cjk = std::find(names.begin(), names.end(), "CJK");
    // Compares positions in the list. A missing "CJK" would give end(), which no position exceeds,
    // so the check fails then too.
    EXPECT_EQ(std::find(names.begin(), names.end(), "Arabic") > cjk, true) << family;
  }
  // Chinese text now shapes with it.
  const auto block = engine.layout("\xe4\xb8\xad", bidi::FontId{14.0f, "proportional"});
  ASSERT_EQ(block->glyphs.size(), 1u);
  EXPECT_EQ(block->face_names[block->glyphs[0].face], "CJK");

  install_fonts(engine, &chinese);
  EXPECT_EQ(engine.font_definitions().families, first.families);
  // Compares the font entries themselves, so equal family lists alone are not enough to pass.
  EXPECT_EQ(engine.font_definitions().fonts.at("CJK"), first.fonts.at("CJK")) << "the cached font, not a new read";
}

}  // namespace
}  // namespace tolvane::ui
