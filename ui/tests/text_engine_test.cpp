// Shaping, fallback, letter spacing, variation coordinates and the block cache of the text engine.

#include "ui/text/text_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "bidi/bidi_layout.h"
#include "system_font_files.h"
#include "ui/text/embedded_fonts.h"
#include "ui/text/font_families.h"
#include "ui/text/glyph_cache.h"

namespace tolvane::ui {
namespace {

using bidi::FontId;

FontDefinitions installed(SharedRegisteredFont cjk = nullptr, SharedRegisteredFont arabic = nullptr) {
  return build_font_definitions(default_font_definitions(), std::move(cjk), std::move(arabic));
}

// A definition set with one family "test" holding one font.
FontDefinitions single(std::span<const std::uint8_t> bytes, std::vector<VariationCoordinate> variations) {
  FontDefinitions definitions;
  auto font = std::make_shared<RegisteredFont>();
  font->bytes = FontBytes::borrowed(bytes);
  font->variations = std::move(variations);
  definitions.fonts.emplace("only", font);
  definitions.families.emplace("test", std::vector<std::string>{"only"});
  return definitions;
}

std::vector<VariationCoordinate> axes(std::vector<std::pair<std::string_view, float>> list) {
  return variation_coordinates(list);
}

// The summed coverage of one glyph of `block` as the glyph cache rasterised it.
double ink(TextEngine& engine, const ShapedBlock& block, std::size_t index) {
  const ShapedGlyph& glyph = block.glyphs.at(index);
  GlyphCache& cache = engine.glyphs();
  const AtlasGlyph* image = cache.find(*block.faces[glyph.face], glyph.glyph, glyph.size);
  if (image == nullptr) return -1.0;
  const GlyphAtlas& atlas = cache.atlas();
  const int x0 = static_cast<int>(image->u0 * atlas.width() + 0.5f);
  const int y0 = static_cast<int>(image->v0 * atlas.height() + 0.5f);
  double sum = 0.0;
  for (int y = y0; y < y0 + static_cast<int>(image->height); ++y) {
    for (int x = x0; x < x0 + static_cast<int>(image->width); ++x) {
      sum += atlas.coverage()[static_cast<std::size_t>(y) * atlas.width() + x];
    }
  }
  return sum;
}

float width_of(TextEngine& engine, std::string_view text, const FontId& font, float spacing = 0.0f) {
  return engine.layout(text, font, spacing)->width;
}

TEST(TextEngine, LaysOutLatinLeftToRightOneGlyphPerLetter) {
  TextEngine engine(installed());
  const auto block = engine.layout("abc", FontId{14.0f, "proportional"});
  EXPECT_EQ(block->text, "abc");
  ASSERT_EQ(block->glyphs.size(), 3u);
  EXPECT_EQ(block->face_names.front(), "Inter");
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(block->glyphs[i].cluster, i);
    EXPECT_EQ(block->glyphs[i].face, 0u);
    EXPECT_EQ(block->glyphs[i].size, 14.0f);
    if (i > 0) {
      EXPECT_GT(block->glyphs[i].x, block->glyphs[i - 1].x);
    }
  }
  EXPECT_GT(block->width, 14.0f);
  EXPECT_LT(block->width, 3 * 14.0f);
  // Inter's line is a little more than its size; the baseline sits within it.
  EXPECT_GT(block->height, 14.0f);
  EXPECT_LT(block->height, 14.0f * 1.5f);
  EXPECT_GT(block->glyphs[0].baseline, 0.0f);
  EXPECT_LT(block->glyphs[0].baseline, block->height);
}

TEST(TextEngine, BreaksOnlyAtLineFeedsAndKeepsEmptyLines) {
  TextEngine engine(installed());
  const FontId font{14.0f, "proportional"};
  const float one = engine.layout("x", font)->height;
  const auto block = engine.layout("ab\n\ncd", font);
  EXPECT_FLOAT_EQ(block->height, 3 * one);
  ASSERT_EQ(block->glyphs.size(), 4u);
  EXPECT_FLOAT_EQ(block->glyphs[2].baseline - block->glyphs[0].baseline, 2 * one);
  EXPECT_FLOAT_EQ(block->glyphs[2].x, block->glyphs[0].x);  // each line starts at the left edge
  EXPECT_EQ(block->glyphs[2].cluster, 4u);
  EXPECT_FLOAT_EQ(block->width, std::max(width_of(engine, "ab", font), width_of(engine, "cd", font)));

  const auto empty = engine.layout("", font);
  EXPECT_TRUE(empty->glyphs.empty());
  EXPECT_EQ(empty->width, 0.0f);
  EXPECT_FLOAT_EQ(empty->height, one);
  // Other control characters take no room.
  EXPECT_FLOAT_EQ(width_of(engine, "a\tb\rc", font), width_of(engine, "abc", font));
}

TEST(TextEngine, LetterSpacingFollowsEveryClusterOfLatinText) {
  TextEngine engine(installed());
  const FontId font{11.0f, "mono-bold"};
  const float plain = width_of(engine, "INSTALL", font);
  EXPECT_NEAR(width_of(engine, "INSTALL", font, 1.32f) - plain, 7 * 1.32f, 1e-3);
  // "e" + combining acute is one cluster: one spacing for the two characters.
  const float combined = width_of(engine, "e\xcc\x81", font);
  EXPECT_NEAR(width_of(engine, "e\xcc\x81", font, 2.0f) - combined, 2.0f, 1e-3);
  // Monospace: every letter advances alike.
  EXPECT_NEAR(width_of(engine, "iiii", font), width_of(engine, "MMMM", font), 1e-3);
}

TEST(TextEngine, VariationCoordinatesChangeTheInstance) {
  TextEngine engine(installed());
  const std::string sample = "Hamburgefonstiv";
  const float regular = width_of(engine, sample, FontId{14.0f, "proportional"});
  const float medium = width_of(engine, sample, FontId{14.0f, "medium"});
  const float semibold = width_of(engine, sample, FontId{14.0f, "semibold"});
  EXPECT_LT(regular, medium);
  EXPECT_LT(medium, semibold);
  // Archivo at width 118 is wider than at its default width 100.
  TextEngine normal_width(single(archivo_font_data(), axes({{"wght", 620}})));
  TextEngine wide(single(archivo_font_data(), axes({{"wght", 620}, {"wdth", 118}})));
  EXPECT_GT(width_of(wide, sample, FontId{14.0f, "test"}),
            width_of(normal_width, sample, FontId{14.0f, "test"}) * 1.05f);
}

TEST(TextEngine, AxesAFaceLacksAreSkipped) {
  TextEngine plain(single(geist_mono_font_data(), axes({{"wght", 700}})));
  TextEngine extra(single(geist_mono_font_data(), axes({{"wdth", 50}, {"wght", 700}, {"opsz", 30}})));
  TextEngine regular(single(geist_mono_font_data(), {}));
  const FontId font{20.0f, "test"};
  const auto a = plain.layout("Mono", font);
  const auto b = extra.layout("Mono", font);
  EXPECT_FLOAT_EQ(a->width, b->width);
  EXPECT_FLOAT_EQ(a->height, b->height);
  // The weight still reaches the rasteriser: bold ink outweighs regular ink at equal advances.
  EXPECT_GT(ink(plain, *a, 0), ink(regular, *regular.layout("Mono", font), 0) * 1.2);
}

TEST(TextEngine, UnknownFamiliesUseTheProportionalOneAndEmptyFamiliesDrawNothing) {
  TextEngine engine(installed());
  EXPECT_FLOAT_EQ(width_of(engine, "abc", FontId{14.0f, "no such family"}),
                  width_of(engine, "abc", FontId{14.0f, "proportional"}));
  FontDefinitions broken;
  auto bad = std::make_shared<RegisteredFont>();
  bad->bytes = FontBytes::owned({0, 1, 2, 3, 4, 5});
  broken.fonts.emplace("bad", bad);
  broken.families.emplace("proportional", std::vector<std::string>{"bad", "missing"});
  TextEngine empty(std::move(broken));
  const auto block = empty.layout("abc", FontId{10.0f, "proportional"});
  EXPECT_TRUE(block->glyphs.empty());
  EXPECT_EQ(block->width, 0.0f);
  EXPECT_GT(block->height, 0.0f);
}

TEST(TextEngine, SameArgumentsGiveTheCachedBlockUntilItGoesUnused) {
  TextEngine engine(installed());
  const FontId font{14.0f, "proportional"};
  const auto first = engine.layout("Install", font);
  EXPECT_EQ(engine.layout("Install", font), first);
  EXPECT_NE(engine.layout("Install", font, 1.0f), first);
  EXPECT_NE(engine.layout("Install", FontId{13.0f, "proportional"}), first);
  EXPECT_NE(engine.layout("Install", FontId{14.0f, "medium"}), first);
  // Laid out through the bidi seam it is the same block.
  EXPECT_EQ(engine.layout_section("Install", font), first);
  for (int frame = 0; frame < 1000; ++frame) engine.begin_frame();
  const auto later = engine.layout("Install", font);
  EXPECT_NE(later, first);
  EXPECT_EQ(later->width, first->width);
  // New definitions drop the cache; the old block stays usable.
  engine.set_font_definitions(installed());
  EXPECT_NE(engine.layout("Install", font), later);
  EXPECT_EQ(later->faces.size(), 3u) << "every face of the family, the symbols last";
}

TEST(TextEngine, FallsBackPerCharacterAlongTheFamily) {
  const auto cjk = testing::noto_cjk();
  const auto arabic = testing::noto_arabic();
  if (!cjk || !arabic) GTEST_SKIP() << "needs fonts-noto-cjk and fonts-noto-core";
  TextEngine engine(installed(cjk, arabic));
  const auto block = engine.layout(
      "A\xe4\xb8\xad"
      "B",
      FontId{14.0f, "display"});  // A中B
  ASSERT_EQ(block->face_names, (std::vector<std::string>{"Archivo-Display", "Default", "CJK", "Arabic", "Symbols"}));
  ASSERT_EQ(block->glyphs.size(), 3u);
  EXPECT_EQ(block->glyphs[0].face, 0u);
  EXPECT_EQ(block->glyphs[1].face, 2u);
  EXPECT_EQ(block->glyphs[2].face, 0u);
  EXPECT_LT(block->glyphs[0].x, block->glyphs[1].x);
  EXPECT_LT(block->glyphs[1].x, block->glyphs[2].x);
  // The Han character is about one em wide.
  EXPECT_NEAR(block->glyphs[2].x - block->glyphs[1].x, 14.0f, 1.0f);
  // Cyrillic is Inter's own; Archivo (Latin only here) falls back to the default list.
  const auto cyrillic = engine.layout("\xd0\x96", FontId{14.0f, "display"});  // Ж
  ASSERT_EQ(cyrillic->glyphs.size(), 1u);
  EXPECT_EQ(cyrillic->glyphs[0].face, 1u);
  // A character nobody has shows the first font's missing-glyph box.
  const auto missing = engine.layout("\xf0\x9d\x84\x9e", FontId{14.0f, "display"});  // U+1D11E
  ASSERT_EQ(missing->glyphs.size(), 1u);
  EXPECT_EQ(missing->glyphs[0].face, 0u);
  EXPECT_EQ(missing->glyphs[0].glyph, 0u);
}

// A font read on need is read only for a character that no face before it has and that it is for,
// or that no later face has; each text then picks the same face as with the font read at the start.
TEST(TextEngine, AFontReadOnNeedIsReadOnlyForTheCharactersThatNeedIt) {
  const auto arabic = testing::noto_arabic();
  if (!arabic) GTEST_SKIP() << "needs fonts-noto-core (Noto Sans Arabic)";
  const auto is_alef = [](char32_t c) { return c == 0x0627; };
  struct Case {
    const char* what;
    const char* text;
    bool (*wanted_for)(char32_t);
    bool with_symbols;     // the embedded symbols face comes after it
    bool read;             // the font is read for the text
    const char* drawn_by;  // the face of the text's first glyph
  };
  const Case cases[] = {
      {"Latin", "Apps", is_alef, true, false, "Inter"},
      {"a symbol the later face has", "\xe2\x96\xa6", is_alef, true, false, "Symbols"},  // U+25A6
      {"a character it is for", "\xd8\xa7", is_alef, true, true, "Arabic"},              // alef
      // DejaVu, the symbols face, has Arabic letters too: without the hint they stay with it.
      {"a character another face has, not named", "\xd8\xa7", nullptr, true, false, "Symbols"},
      {"a character no later face has", "\xd8\xa7", nullptr, false, true, "Arabic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FontDefinitions definitions = default_font_definitions();
    definitions.fonts.emplace("Inter", definitions.fonts.at("Default"));
    definitions.fonts.emplace("Symbols", installed().fonts.at("Symbols"));
    int reads = 0;
    definitions.loaded_on_need.emplace("Arabic", OnNeedFont{[&] {
                                                              ++reads;
                                                              return arabic;
                                                            },
                                                            c.wanted_for});
    std::vector<std::string> family{"Inter", "Arabic"};
    if (c.with_symbols) family.emplace_back("Symbols");
    definitions.families.insert_or_assign("proportional", family);
    TextEngine engine(std::move(definitions));
    const auto block = engine.layout(c.text, FontId{14.0f, "proportional"});
    ASSERT_FALSE(block->glyphs.empty());
    EXPECT_EQ(reads, c.read ? 1 : 0);
    EXPECT_EQ(block->face_names[block->glyphs[0].face], c.drawn_by);
    EXPECT_NE(block->glyphs[0].glyph, 0u);
    EXPECT_EQ(block->faces.size(), family.size());
    EXPECT_NE(block->faces[block->glyphs[0].face], nullptr);
    // Read once for every family and text that needs it later.
    engine.layout("\xd8\xa8", FontId{14.0f, "proportional"});  // beh
    engine.layout("\xd8\xaa", FontId{14.0f, "proportional"});  // teh
    EXPECT_LE(reads, 1);
  }
}

TEST(TextEngine, ArabicComesOutJoinedRightToLeft) {
  const auto arabic = testing::noto_arabic();
  if (!arabic) GTEST_SKIP() << "needs fonts-noto-core (Noto Sans Arabic)";
  TextEngine engine(installed(nullptr, arabic));
  const FontId font{18.0f, "proportional"};
  const std::string word = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7";  // مرحبا
  const auto block = engine.layout(word, font);
  ASSERT_EQ(block->glyphs.size(), 5u);
  for (const auto& glyph : block->glyphs) EXPECT_EQ(block->face_names[glyph.face], "Arabic");
  // Visual order: clusters fall from left to right; the first letter is the rightmost.
  for (std::size_t i = 1; i < block->glyphs.size(); ++i) {
    EXPECT_GT(block->glyphs[i].x, block->glyphs[i - 1].x);
    EXPECT_LT(block->glyphs[i].cluster, block->glyphs[i - 1].cluster);
  }
  EXPECT_EQ(block->glyphs.back().cluster, 0u);
  // Joined: the initial meem is another glyph than a meem standing alone.
  const auto alone = engine.layout("\xd9\x85", font);
  ASSERT_EQ(alone->glyphs.size(), 1u);
  EXPECT_NE(block->glyphs.back().glyph, alone->glyphs[0].glyph);
  // No letter spacing pulls joined letters apart.
  EXPECT_FLOAT_EQ(engine.layout(word, font, 3.0f)->width, block->width);
}

TEST(TextEngine, FeedsTheBidiLayout) {
  const auto arabic = testing::noto_arabic();
  if (!arabic) GTEST_SKIP() << "needs fonts-noto-core (Noto Sans Arabic)";
  TextEngine engine(installed(nullptr, arabic));
  // "مرحبا 123" in an Arabic paragraph: digits, space, word from left to right.
  const auto layout = bidi::layout_bidi_paragraphs(engine, "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 123", true,
                                                   FontId{14.0f, "proportional"}, 1000.0f);
  ASSERT_EQ(layout.lines.size(), 1u);
  const auto& blocks = layout.lines[0].blocks;
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].block->text, "123");
  EXPECT_EQ(blocks[1].block->text, "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7");
  EXPECT_GT(blocks[1].x, blocks[0].x + blocks[0].block->width);
}

}  // namespace
}  // namespace tolvane::ui
