// A long run laid out a part at a time (TextEngine::begin_section): the same glyphs as one whole
// shaping, for any size of part, within the units each part is given.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bidi/bidi_layout.h"
#include "hostile_notes.h"
#include "system_font_files.h"
#include "ui/text/font_families.h"
#include "ui/text/text_engine.h"

namespace tolvane::ui {
namespace {

using bidi::FontId;
using testing::repeated;

FontDefinitions fonts_with_arabic() {
  return build_font_definitions(default_font_definitions(), testing::noto_cjk(), testing::noto_arabic());
}

// Glyph by glyph, to the bit: the parts add up to exactly what one shaping gives.
void expect_same_block(const ShapedBlock& got, const ShapedBlock& whole) {
  EXPECT_EQ(got.text, whole.text);
  EXPECT_EQ(got.width, whole.width);
  EXPECT_EQ(got.height, whole.height);
  EXPECT_EQ(got.face_names, whole.face_names);
  EXPECT_EQ(got.reach_left, whole.reach_left);
  EXPECT_EQ(got.reach_right, whole.reach_right);
  EXPECT_EQ(got.reach_top, whole.reach_top);
  EXPECT_EQ(got.reach_bottom, whole.reach_bottom);
  ASSERT_EQ(got.glyphs.size(), whole.glyphs.size());
  for (std::size_t i = 0; i < whole.glyphs.size(); ++i) {
    const ShapedGlyph& a = got.glyphs[i];
    const ShapedGlyph& b = whole.glyphs[i];
    ASSERT_TRUE(a.face == b.face && a.glyph == b.glyph && a.cluster == b.cluster && a.x == b.x &&
                a.baseline == b.baseline && a.size == b.size)
        << "glyph " << i << " of " << whole.glyphs.size() << ": id " << a.glyph << " / " << b.glyph << ", cluster "
        << a.cluster << " / " << b.cluster << ", x " << a.x << " / " << b.x << ", baseline " << a.baseline << " / "
        << b.baseline;
  }
}

struct LongRun {
  std::string name;
  std::string text;
  bool safe_cuts = true;  // HarfBuzz finds places to cut it
};

std::vector<LongRun> runs() {
  // Alef, lam, meem, beh, heh, yeh: letters that join on both sides, and lam-alef, which the
  // Arabic font makes one glyph of.
  const std::string joining = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7\xd9\x84\xd8\xa7\xd8\xa8\xd9\x87\xd9\x8a";
  // Fatha, shadda and kasra: marks placed on the letters.
  const std::string voweled = "\xd8\xa8\xd9\x8e\xd9\x91\xd9\x84\xd9\x90\xd8\xa7\xd9\x85\xd9\x8e";
  const std::string mixed_marks = "\xCC\x81\xCC\x88\xCC\xA3\xCC\xB0\xE0\xA5\x8D";
  return {
      {"Latin without spaces", repeated("Thequickbrownfoxjumpsoverthelazydog,AVATAR'To-Wa.", 120)},
      // Contextual alternates: arrows and hyphens between capitals change with their neighbours.
      {"Latin with contextual forms", repeated("A-B->C:D<-E--F=>G(H)office", 200)},
      {"Arabic joining letters", repeated(joining, 300)},
      {"Arabic with marks", repeated(voweled, 300)},
      {"letters with mixed marks", repeated(std::string("a").append(repeated(mixed_marks, 3)).append("b"), 150)},
      // Digits first (no script until the first letter), then Latin with CJK between: pieces of
      // other faces within the run.
      {"digits, Latin and CJK", std::string(1500, '7') + repeated("ab\xe6\xa3\x80\xe6\x9f\xa5xy", 300)},
      {"16,400 letters", std::string(16400, 'x')},
      // One cluster each: no part can be cut, the last holds the rest.
      {"a letter under 3,000 marks", std::string("a").append(repeated("\xCC\x81", 3000)), false},
      {"3,000 marks with no letter", repeated("\xCC\x81", 3000), false},
      // Meem, reh, hah, beh: joined or kerned at every letter, so never safe to cut: the parts grow
      // until one holds the rest of the run.
      {"Arabic with no safe cut", repeated("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8", 2000), false},
  };
}

// Every run, in parts of several sizes, gives the block of one whole shaping (from another engine,
// so that neither finds the other's), and then that block is the one the engine keeps for it.
TEST(TextEngineSections, PartsGiveTheGlyphsOfOneWholeShaping) {
  if (!testing::noto_arabic()) GTEST_SKIP() << "needs fonts-noto-core (Noto Sans Arabic)";
  const FontId font{14.0f, "proportional"};
  TextEngine whole_engine(fonts_with_arabic());
  for (const LongRun& run : runs()) {
    const std::shared_ptr<const ShapedBlock> whole = whole_engine.layout(run.text, font);
    for (const std::size_t units : {std::size_t{1}, std::size_t{300}, std::size_t{1000}, std::size_t{5000}}) {
      SCOPED_TRACE(run.name + ", parts of " + std::to_string(units) + " units");
      TextEngine engine(fonts_with_arabic());
      const std::unique_ptr<bidi::SectionInPart> section = engine.begin_section(run.text, font);
      ASSERT_NE(section, nullptr);
      bidi::TextBlockRef block;
      int calls = 0;
      while (block == nullptr) {
        ASSERT_LT(++calls, 10000) << "no end";
        bidi::SectionPart part = engine.continue_section(*section, units);
        // A part spends what it is given and one part more at most: the least part, a part
        // tried again at twice its size, or a scan ahead.
        if (run.safe_cuts) {
          EXPECT_LE(part.units, units + 1024 + 4096 / 8 + 1);
        }
        block = std::move(part.block);
      }
      // Long runs took many parts, not one.
      if (units < 1000 && run.safe_cuts) {
        EXPECT_GT(calls, static_cast<int>(run.text.size() / 2048));
      }
      expect_same_block(static_cast<const ShapedBlock&>(*block), *whole);
      EXPECT_EQ(engine.layout(run.text, font), block);
      // Once whole, the block is there at no cost.
      EXPECT_EQ(engine.continue_section(*section, units).block, block);
    }
  }
}

// The cases above are only worth their name if the font does join, ligate and place marks.
TEST(TextEngineSections, TheArabicRunsJoinLigateAndPlaceMarks) {
  if (!testing::noto_arabic()) GTEST_SKIP() << "needs fonts-noto-core (Noto Sans Arabic)";
  TextEngine engine(fonts_with_arabic());
  const FontId font{14.0f, "proportional"};
  // Lam-alef: two letters, one glyph.
  EXPECT_EQ(engine.layout("\xd9\x84\xd8\xa7", font)->glyphs.size(), 1u);
  // A fatha over beh stands above the letter's baseline, not after it.
  const auto marked = engine.layout("\xd8\xa8\xd9\x8e", font);
  ASSERT_EQ(marked->glyphs.size(), 2u);
  EXPECT_NE(marked->glyphs[0].baseline, marked->glyphs[1].baseline);
}

// A section of a run laid out before is whole at once, and one begun before new fonts comes out
// in the new ones.
TEST(TextEngineSections, AKeptBlockIsWholeAtOnceAndNewFontsStartAgain) {
  const FontId font{14.0f, "proportional"};
  const std::string text(5000, 'w');
  TextEngine engine(fonts_with_arabic());
  const auto kept = engine.layout(text, font);
  const auto again = engine.begin_section(text, font);
  const bidi::SectionPart part = engine.continue_section(*again, 1);
  EXPECT_EQ(part.block, kept);
  EXPECT_EQ(part.units, 0u);

  const std::string other(5000, 'v');
  const auto section = engine.begin_section(other, font);
  EXPECT_EQ(engine.continue_section(*section, 300).block, nullptr);
  FontDefinitions mono = default_font_definitions();
  mono.families[std::string(kProportionalFamily)] = {"DefaultMono"};
  engine.set_font_definitions(mono);
  bidi::TextBlockRef block;
  while (block == nullptr) block = engine.continue_section(*section, 300).block;
  TextEngine mono_engine(mono);
  expect_same_block(static_cast<const ShapedBlock&>(*block), *mono_engine.layout(other, font));
}

// Through a label's handle, one update a frame, no frame shapes more than the frame's allowance
// and one part of a run: also a word of 16,400 letters, which used to be shaped whole in one
// frame. Counted in bytes, not timed.
TEST(TextEngineSections, NoFrameShapesALongRunWhole) {
  TextEngine engine(fonts_with_arabic());
  const FontId font{14.0f, "proportional"};
  std::vector<testing::HostileNotes> notes = testing::hostile_notes();
  // Alef, dal and waw join only to the right: HarfBuzz finds places to cut after them.
  notes.push_back({"an Arabic word of 9,000 letters",
                   repeated("\xd8\xa8\xd8\xaa\xd9\x85\xd9\x8a\xd9\x84\xd8\xa7\xd8\xaf\xd9\x88\xd8\xb3", 1125)});
  for (const testing::HostileNotes& hostile : notes) {
    SCOPED_TRACE(hostile.name);
    TextHandle handle;
    int frames = 0;
    do {
      engine.begin_frame();
      const std::uint64_t before = *engine.shaped_bytes();
      handle.update(engine, hostile.notes, false, font, 300.0f);
      // A flood of marks on one letter is one cluster, which no part can cut.
      if (!testing::combining_flood(hostile)) {
        EXPECT_LE(*engine.shaped_bytes() - before, TextEngine::kLayoutUnitsPerFrame + 2048) << "frame " << frames;
      }
    } while (handle.pending() && ++frames < 200);
    EXPECT_FALSE(handle.pending());
    EXPECT_EQ(handle.layout()->lines.size(),
              bidi::layout_bidi_paragraphs(engine, hostile.notes, false, font, 300.0f).lines.size());
  }
}

}  // namespace
}  // namespace tolvane::ui
