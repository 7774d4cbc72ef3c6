// The seven embedded instances, their family lists, and the system fonts appended to them.

#include "ui/text/font_families.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/text/embedded_fonts.h"
#include "ui/text/text_engine.h"

namespace tolvane::ui {
namespace {

using Names = std::vector<std::string>;

// The three bytes are no real font, so the tests that use this compare pointers, names and byte
// views and never shape text with it. Each call allocates a new object, so two results are
// different pointers.
SharedRegisteredFont some_font() {
  auto font = std::make_shared<RegisteredFont>();
  font->bytes = FontBytes::owned({1, 2, 3});
  return font;
}

// The length is given explicitly because the tag is read as four raw characters, with no
// terminating null to rely on. Padding spaces stay in the string.
std::string tag_text(const VariationCoordinate& v) { return std::string(v.tag.data(), 4); }

TEST(FontFamilies, SevenFamiliesEachStartWithTheirInstanceFollowedByTheDefaultList) {
  const FontDefinitions defaults = default_font_definitions();
  // The "Default" entry in the expected lists below comes from this list. If the defaults change,
  // the test stops here instead of failing once per family.
  ASSERT_EQ(defaults.families.at(std::string(kProportionalFamily)), Names{"Default"});
  const FontDefinitions built = build_font_definitions(defaults, nullptr, nullptr);

  const std::vector<std::pair<std::string, Names>> expected{
      {std::string(kProportionalFamily), {"Inter", "Default", "Symbols"}},
      {std::string(kMonospaceFamily), {"GeistMono", "Default", "Symbols"}},
      {"medium", {"Inter-Medium", "Default", "Symbols"}},
      {"semibold", {"Inter-SemiBold", "Default", "Symbols"}},
      {"display", {"Archivo-Display", "Default", "Symbols"}},
      {"mono", {"GeistMono-Medium", "Default", "Symbols"}},
      {"mono-bold", {"GeistMono-Bold", "Default", "Symbols"}},
  };
  // Equal counts together with the lookup of each expected name rule out an extra family that the
  // loop alone would not notice.
  EXPECT_EQ(built.families.size(), expected.size());
  for (const auto& [family, names] : expected) {
    // This must be an ASSERT, because at() on the next line throws for a missing family.
    ASSERT_TRUE(built.families.contains(family)) << family;
    EXPECT_EQ(built.families.at(family), names) << family;
  }
  // The default monospace font is in no list any more, but still registered.
  EXPECT_TRUE(built.fonts.contains("DefaultMono"));
  // A null system font must leave no entry at all, not an entry that holds a null pointer.
  EXPECT_FALSE(built.fonts.contains("CJK"));
  EXPECT_FALSE(built.fonts.contains("Arabic"));
}

TEST(FontFamilies, InstancesBorrowTheEmbeddedBytesAtTheirAxisValues) {
  const FontDefinitions built = build_font_definitions(default_font_definitions(), nullptr, nullptr);
  struct Row {
    const char* name;
    std::span<const std::uint8_t> data;
    std::vector<std::pair<std::string, float>> axes;
  };
  // Rows that share a data function differ only in their axis values: the three Inter rows expect
  // one and the same array at weights 400, 500 and 600.
  const std::vector<Row> rows{
      {"Inter", inter_font_data(), {{"wght", 400}, {"opsz", 14}}},
      {"Inter-Medium", inter_font_data(), {{"wght", 500}, {"opsz", 14}}},
      {"Inter-SemiBold", inter_font_data(), {{"wght", 600}, {"opsz", 14}}},
      {"Archivo-Display", archivo_font_data(), {{"wght", 620}, {"wdth", 118}}},
      {"GeistMono", geist_mono_font_data(), {{"wght", 400}}},
      {"GeistMono-Medium", geist_mono_font_data(), {{"wght", 500}}},
      {"GeistMono-Bold", geist_mono_font_data(), {{"wght", 700}}},
  };
  for (const Row& row : rows) {
    const RegisteredFont& font = *built.fonts.at(row.name);
    EXPECT_FALSE(font.bytes.is_owned()) << row.name;
    // The same address and the same size show that the font views the embedded array. A copy with
    // identical content would fail here.
    EXPECT_EQ(font.bytes.view().data(), row.data.data()) << row.name;
    EXPECT_EQ(font.bytes.view().size(), row.data.size()) << row.name;
    EXPECT_EQ(font.face_index, 0u);
    EXPECT_EQ(font.tweak.scale, 1.0f);
    EXPECT_EQ(font.tweak.y_offset_factor, 0.0f);
    EXPECT_EQ(font.tweak.y_offset, 0.0f);
    std::vector<std::pair<std::string, float>> axes;
    for (const auto& v : font.variations) axes.emplace_back(tag_text(v), v.value);
    // The vectors compare in order, so the weight must come before the optical size or the width.
    // Exact float comparison works because the values are whole numbers that a float holds
    // exactly.
    EXPECT_EQ(axes, row.axes) << row.name;
  }
}

TEST(FontFamilies, SystemFontsFollowTheInstancesCjkBeforeArabicThenTheSymbols) {
  const FontDefinitions defaults = default_font_definitions();
  const auto cjk = some_font();
  const auto arabic = some_font();
  struct Case {
    SharedRegisteredFont cjk;
    SharedRegisteredFont arabic;
    Names tail;
  };
  // The four cases cover each combination of present and null. The tail lists what must follow the
  // instance and "Default", so a missing font closes the gap and the symbols stay last.
  for (const Case& c : {Case{cjk, arabic, {"CJK", "Arabic", "Symbols"}}, Case{nullptr, arabic, {"Arabic", "Symbols"}},
                        Case{cjk, nullptr, {"CJK", "Symbols"}}, Case{nullptr, nullptr, {"Symbols"}}}) {
    const FontDefinitions built = build_font_definitions(defaults, c.cjk, c.arabic);
    EXPECT_EQ(built.fonts.contains("CJK"), c.cjk != nullptr);
    EXPECT_EQ(built.fonts.contains("Arabic"), c.arabic != nullptr);
    if (c.cjk) {
      EXPECT_EQ(built.fonts.at("CJK"), c.cjk);  // shared, not copied
    }
    for (const auto& [family, names] : built.families) {
      // The 2 counts the instance and "Default"; with both system fonts a list has 2 + 3 = 5
      // names. The ASSERT also protects begin() + 2 below from a list that is too short.
      ASSERT_EQ(names.size(), 2 + c.tail.size()) << family;
      EXPECT_EQ(Names(names.begin() + 2, names.end()), c.tail) << family;
    }
  }
}

// The navigation's and the header's symbols draw in every family, also with no system font.
TEST(FontFamilies, TheSymbolFaceDrawsWhatTheEmbeddedFontsLack) {
  TextEngine engine(build_font_definitions(default_font_definitions(), nullptr, nullptr));
  for (const std::string family : {"proportional", "medium", "semibold", "display", "monospace", "mono"}) {
    for (const std::string symbol : {"\u25a6", "\u2726", "\u25cc", "\u2699", "\u27f3"}) {
      const auto block = engine.layout(symbol, bidi::FontId{14.0f, family});
      ASSERT_EQ(block->glyphs.size(), 1u) << family << " " << symbol;
      // Glyph 0 is the font's missing-glyph box, so a symbol that no face in the list covers would
      // still give one glyph but fail here.
      EXPECT_NE(block->glyphs[0].glyph, 0u) << family << " " << symbol << ": no empty box";
      // Geist Mono has a few of them itself.
      if (!family.starts_with("mono")) {
        // A glyph's face is an index into the face names of its own block, so it is resolved
        // through that block and not through the family list.
        EXPECT_EQ(block->face_names[block->glyphs[0].face], "Symbols") << family << " " << symbol;
      }
      EXPECT_GT(block->width, 4.0f) << family << " " << symbol;
    }
  }
  // The counterpart to the symbols: Inter stands first in the proportional list, so a letter it
  // has must not fall through to a later face.
  const auto latin = engine.layout("A", bidi::FontId{14.0f, "proportional"});
  EXPECT_EQ(latin->face_names[latin->glyphs[0].face], "Inter") << "letters stay with the embedded faces";
}

TEST(FontFamilies, BuildingTwiceGivesTheSameDefinitions) {
  const auto cjk = some_font();
  const FontDefinitions a = build_font_definitions(default_font_definitions(), cjk, nullptr);
  const FontDefinitions b = build_font_definitions(default_font_definitions(), cjk, nullptr);
  EXPECT_EQ(a.families, b.families);
  // With equal sizes, looking up each name of the first set in the second also covers the second
  // set completely.
  ASSERT_EQ(a.fonts.size(), b.fonts.size());
  for (const auto& [name, font] : a.fonts) {
    // Addresses are compared, not contents. Since default_font_definitions() runs once per build,
    // its fonts must also point at the same bytes on each call.
    EXPECT_EQ(font->bytes.view().data(), b.fonts.at(name)->bytes.view().data()) << name;
  }
}

// Empty definitions have no proportional list to append, so the instance is followed directly by
// the symbols.
TEST(FontFamilies, AMissingProportionalDefaultLeavesOnlyTheInstances) {
  const FontDefinitions built = build_font_definitions(FontDefinitions{}, nullptr, nullptr);
  // The parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(built.families.at("display"), (Names{"Archivo-Display", "Symbols"}));
}

TEST(FontFamilies, VariationTagsAreFourPrintableCharactersWithSpacesOnlyAtTheEnd) {
  // A space may only be followed by spaces, so "a b " fails although it ends in one. The last
  // literal is split because a and b are hex digits and would be read into the escape; its
  // accented letter takes two bytes, so the tag has the right length and fails on its bytes.
  const std::vector<std::pair<std::string, bool>> cases{
      {"wght", true},
      {"opsz", true},
      {"ab  ", true},
      {"a   ", true},
      {"    ", false},
      {" abc", false},
      {"a b ", false},
      {"ab c", false},
      {"abc", false},
      {"abcde", false},
      {std::string("ab\x01z"), false},
      {"ab\x7f"
       "z",
       false},
      {"\xc3\xa9"
       "ab",
       false},
  };
  for (const auto& [tag, valid] : cases) EXPECT_EQ(valid_variation_tag(tag), valid) << '"' << tag << '"';

  // An invalid tag is dropped without disturbing the rest: "w ht" disappears, so "wdth" moves from
  // index 2 to index 1 and keeps its value of 90.
  const std::vector<std::pair<std::string_view, float>> axes{{"wght", 500}, {"w ht", 1}, {"wdth", 90}};
  const auto coordinates = variation_coordinates(axes);
  ASSERT_EQ(coordinates.size(), 2u);
  EXPECT_EQ(tag_text(coordinates[0]), "wght");
  EXPECT_EQ(tag_text(coordinates[1]), "wdth");
  EXPECT_EQ(coordinates[1].value, 90.0f);
}

}  // namespace
}  // namespace tolvane::ui
