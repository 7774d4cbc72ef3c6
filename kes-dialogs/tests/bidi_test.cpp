/*
 * Checks right-to-left text handling stage by stage: the class of a single character, the split of
 * a text into directional runs, the ordering of those runs by level, and the reordered string that
 * comes out at the end. The tests share no state, and most walk a table of literal texts paired
 * with a paragraph direction. Texts are compared in stored order, so an editor that reorders
 * Arabic on screen can show a literal differently from what is compared.
 */
#include "bidi/bidi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane::bidi {
namespace {

using ::testing::ElementsAre;

// Digit ranges are probed at both ends (U+0660 and U+0669, U+06F0 and U+06F9) because they lie
// among Arabic letters that are Rtl, so the digit rule has to win over the block. Hebrew U+05D0
// and Syriac U+0710 are expected to be Ltr: only Arabic ranges count as right to left here.
TEST(BidiClass, ClassifiesDigitsArabicLettersAndNeutrals) {
  struct Case {
    char32_t c;
    BidiClass expected;
  };
  const std::vector<Case> cases = {
      {U'0', BidiClass::Ltr},       {U'9', BidiClass::Ltr},       {0x0660, BidiClass::Ltr},
      {0x0669, BidiClass::Ltr},     {0x06F0, BidiClass::Ltr},     {0x06F9, BidiClass::Ltr},
      {0x0628, BidiClass::Rtl},     {0x060C, BidiClass::Rtl},     {0x061F, BidiClass::Rtl},
      {0x064E, BidiClass::Rtl},     {0x0750, BidiClass::Rtl},     {0x08A0, BidiClass::Rtl},
      {0xFB50, BidiClass::Rtl},     {0xFEFB, BidiClass::Rtl},     {0x066B, BidiClass::Neutral},
      {0x066C, BidiClass::Neutral}, {U'A', BidiClass::Ltr},       {U'z', BidiClass::Ltr},
      {U' ', BidiClass::Neutral},   {U'(', BidiClass::Neutral},   {U'!', BidiClass::Neutral},
      {0x00A0, BidiClass::Neutral}, {0x00A9, BidiClass::Neutral}, {0x00AA, BidiClass::Ltr},
      {0x00D7, BidiClass::Neutral}, {0x00E9, BidiClass::Ltr},     {0x05D0, BidiClass::Ltr},
      {0x0710, BidiClass::Ltr},     {0x4E2D, BidiClass::Ltr},     {0x20AC, BidiClass::Neutral},
      {0x0700, BidiClass::Neutral},  // Syriac end of paragraph: punctuation
  };
  for (const Case& c : cases) {
    // The cast makes the failure message show a hexadecimal number; C++20 deletes the narrow
    // stream operator for char32_t.
    EXPECT_EQ(bidi_class(c.c), c.expected) << std::hex << static_cast<unsigned>(c.c);
  }
}

// The defaulted equality takes in direction and space flag as well as text, so a run with the
// right characters but the wrong resolved direction still fails.
struct RunShape {
  std::string text;
  bool rtl;
  bool is_space;
  bool operator==(const RunShape&) const = default;
};

// GoogleTest finds this operator by argument-dependent lookup and prints a space in a
// right-to-left paragraph as {' ' rtl space} instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const RunShape& run) {
  return out << "{'" << run.text << "' " << (run.rtl ? "rtl" : "ltr") << (run.is_space ? " space" : "") << "}";
}

// Runs stay in the order the splitter gives them, which is reading order: an Arabic word followed
// by 123 lists the word first even when the paragraph runs right to left.
std::vector<RunShape> shapes(std::string_view text, bool base_rtl) {
  std::vector<RunShape> out;
  for (const DirectionalRun& run : split_directional_runs(text, base_rtl)) {
    out.push_back({run.text, run.rtl, run.is_space});
  }
  return out;
}

TEST(SplitDirectionalRuns, OneRunForPlainLatin) {
  EXPECT_THAT(shapes("abc", false), ElementsAre(RunShape{"abc", false, false}));
  // Empty text has to give no runs at all, not one empty run.
  EXPECT_TRUE(shapes("", true).empty());
}

TEST(SplitDirectionalRuns, DigitsAfterArabicRunLeftToRight) {
  EXPECT_THAT(shapes("مرحبا 123", true),
              ElementsAre(RunShape{"مرحبا", true, false}, RunShape{" ", true, true}, RunShape{"123", false, false}));
}

// All three runs point the same way yet are not merged, and each bracket keeps its own character,
// so splitting neither joins neutrals to Arabic letters nor mirrors them.
TEST(SplitDirectionalRuns, BracketsAroundArabicAreRunsOfTheirOwn) {
  EXPECT_THAT(shapes("(مرحبا)", true),
              ElementsAre(RunShape{"(", true, false}, RunShape{"مرحبا", true, false}, RunShape{")", true, false}));
}

// The two calls differ only in the paragraph flag, and only the spaces and the hyphen change
// direction with it; both words keep theirs.
TEST(SplitDirectionalRuns, NeutralsBetweenDirectionsTakeTheParagraphDirection) {
  EXPECT_THAT(shapes("مرحبا - hi", false),
              ElementsAre(RunShape{"مرحبا", true, false}, RunShape{" ", false, true}, RunShape{"-", false, false},
                          RunShape{" ", false, true}, RunShape{"hi", false, false}));
  EXPECT_THAT(shapes("مرحبا - hi", true),
              ElementsAre(RunShape{"مرحبا", true, false}, RunShape{" ", true, true}, RunShape{"-", true, false},
                          RunShape{" ", true, true}, RunShape{"hi", false, false}));
}

TEST(SplitDirectionalRuns, ArabicSeparatorBetweenArabicDigitsIsLeftToRight) {
  // The separator U+066B is Neutral by class, but with a left-to-right digit on both sides it
  // follows them even in a right-to-left paragraph, which keeps the number in one run.
  EXPECT_THAT(shapes("١٫٥", true), ElementsAre(RunShape{"١٫٥", false, false}));
  // Between an Arabic letter and a digit the neighbours disagree: paragraph direction.
  EXPECT_THAT(shapes("ب٫١", false), ElementsAre(RunShape{"ب", true, false}, RunShape{"٫١", false, false}));
}

TEST(SplitDirectionalRuns, OtherWhiteSpaceIsAnOrdinaryNeutral) {
  // Only U+0020 makes a space run. A tab or a no-break space stays inside the surrounding run.
  EXPECT_THAT(shapes("a\tb\u00A0c", false), ElementsAre(RunShape{"a\tb\u00A0c", false, false}));
  EXPECT_THAT(shapes("a  b", false), ElementsAre(RunShape{"a", false, false}, RunShape{" ", false, true},
                                                 RunShape{" ", false, true}, RunShape{"b", false, false}));
}

TEST(SplitDirectionalRuns, IllFormedBytesStayInTheirRun) {
  // The literal is cut after \xFF because a hex escape would otherwise swallow the following c and
  // d as further digits.
  EXPECT_THAT(shapes("ab\xFF"
                     "cd",
                     false),
              ElementsAre(RunShape{"ab\xFF"
                                   "cd",
                                   false, false}));
}

// Results are indices into the input, leftmost first. In the last case the levels are 1, 2, 2, 1,
// 2: reversing the level 2 stretches gives 0, 2, 1, 3, 4, and reversing everything from level 1 up
// then gives 4, 3, 1, 2, 0.
TEST(ReorderByLevels, ReversesStretchesFromTheHighestLevelDown) {
  const auto runs = [](std::vector<bool> rtl) {
    std::vector<DirectionalRun> out;
    for (const bool r : rtl) out.push_back({"x", r, false});
    return out;
  };
  EXPECT_TRUE(reorder_by_levels({}, true).empty());
  EXPECT_THAT(reorder_by_levels(runs({false, false}), false), ElementsAre(0, 1));
  EXPECT_THAT(reorder_by_levels(runs({false, true, true, false}), false), ElementsAre(0, 2, 1, 3));
  EXPECT_THAT(reorder_by_levels(runs({true, true, true}), true), ElementsAre(2, 1, 0));
  // Left-to-right runs at level 2 keep their own order inside the reversed paragraph.
  EXPECT_THAT(reorder_by_levels(runs({true, false, false, true, false}), true), ElementsAre(4, 3, 1, 2, 0));
}

// Whole runs move, while letters inside an Arabic word keep their stored order and brackets are
// not mirrored, hence ")abc(" for "(abc)" in a right-to-left paragraph.
TEST(VisualOrder, MixedArabicDigitsAndBrackets) {
  struct Case {
    std::string text;
    bool base_rtl;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"abc", false, "abc"},
      {"", true, ""},
      {"مرحبا 123", true, "123 مرحبا"},
      {"مرحبا 123", false, "مرحبا 123"},
      {"(مرحبا)", true, ")مرحبا("},
      {"(abc)", true, ")abc("},
      {"مرحبا - hi", false, "مرحبا - hi"},
      {"مرحبا - hi", true, "hi - مرحبا"},
      {"abc مرحبا بكم def", false, "abc بكم مرحبا def"},
      {"افتح Photo Editor الآن", true, "الآن Photo Editor افتح"},
      {"العدد ١٢٣", true, "١٢٣ العدد"},
      {"السعر ١٫٥ (تقريبا)", true, ")تقريبا( ١٫٥ السعر"},
      {"Version 2 (بيتا)", false, "Version 2 (بيتا)"},
      {"العربية", false, "العربية"},
      {"שלום world", false, "שלום world"},  // Hebrew is no right-to-left script here
  };
  for (const Case& c : cases) {
    EXPECT_EQ(visual_order(c.text, c.base_rtl), c.expected)
        << "text '" << c.text << "' base " << (c.base_rtl ? "rtl" : "ltr");
  }
}

// Texts as the Arabic interface shows them: a sign that ends or starts a number stays with it,
// and a text read in its own direction keeps its full stop at its end.
TEST(VisualOrder, NumbersKeepTheirSignsInMixedTexts) {
  struct Case {
    std::string text;
    bool base_rtl;
    std::string expected;
  };
  // Without the sign rule the last % of "30 MB · 40%" would take the paragraph direction and move
  // to the far left, as the closing bracket of "(abc)" does.
  const std::vector<Case> cases = {
      {"30 MB · 40%", true, "30 MB · 40%"},
      {"التقدم 40%", true, "40% التقدم"},
      {"%40 abc", true, "%40 abc"},
      {"السعر $5", true, "$5 السعر"},
      {"درجة الحرارة 21°", true, "21° الحرارة درجة"},
      {"تم 50%%", true, "50%% تم"},
      {"۴۰%", true, "۴۰%"},
      {"% منجز", true, "منجز %"},  // a sign with no number resolves like any neutral
      {"40% done", false, "40% done"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(visual_order(c.text, c.base_rtl), c.expected)
        << "text '" << c.text << "' base " << (c.base_rtl ? "rtl" : "ltr");
  }
}

TEST(FirstStrongRtl, TheFirstLetterDecidesAndDigitsAndSignsDoNot) {
  struct Case {
    std::string text;
    bool fallback;
    bool expected;
  };
  // Each text with a letter is given the fallback opposite to its expected answer, so returning
  // the fallback unread would fail. "2.0:" before Arabic shows that digits must be skipped
  // although their class is Ltr.
  const std::vector<Case> cases = {
      {"Fixed a crash.", true, false},
      {"تم إصلاح خلل.", false, true},
      {"2.0: تحسينات", false, true},
      {"(12) Vellum", true, false},
      {"٣٤ ٥", false, false},
      {"١٢٣ ...", true, true},
      {"", true, true},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_strong_rtl(c.text, c.fallback), c.expected) << c.text;
  }
  // Laid out with the fallback direction, this note would come back as ".Fixed a crash".
  const std::string note = "Fixed a crash.";
  EXPECT_EQ(visual_order(note, first_strong_rtl(note, true)), note) << "the full stop stays at the end";
}

}  // namespace
}  // namespace tolvane::bidi
