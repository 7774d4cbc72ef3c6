#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bidi/bidi_layout.h"
#include "fake_text_engine.h"

namespace tolvane::bidi {
namespace {

using testing::FakeMeasurer;

constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();

// A line as its blocks' (text, x) pairs and its extent.
struct LineShape {
  std::vector<std::pair<std::string, float>> blocks;
  float width = 0.0f;
  float height = 0.0f;
  friend bool operator==(const LineShape&, const LineShape&) = default;
};

LineShape shape_of(const BidiLine& line) {
  LineShape shape{{}, line.width, line.height};
  for (const PlacedBlock& placed : line.blocks) shape.blocks.emplace_back(placed.block->text, placed.x);
  return shape;
}

std::vector<LineShape> shapes(const BidiLayout& layout) {
  std::vector<LineShape> out;
  for (const BidiLine& line : layout.lines) out.push_back(shape_of(line));
  return out;
}

std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out.append(piece);
  return out;
}

// The measurer's bytes, counted per call, so that a step's work can be read off without a clock.
class CountingMeasurer : public FakeMeasurer {
 public:
  TextBlockRef layout_section(std::string_view text, const FontId& font) override {
    bytes += text.size();
    longest = std::max(longest, text.size());
    return FakeMeasurer::layout_section(text, font);
  }
  std::size_t bytes = 0;
  std::size_t longest = 0;
};

const FontId kFont{13.5f, "medium"};

struct Text {
  std::string name;
  std::string text;
  bool base_rtl;
};

std::vector<Text> texts() {
  return {
      {"words", "aa bb cc dd ee ff gg hh", false},
      {"paragraphs with empty ones", "a b\n\nccc dd\n  e  \n", false},
      {"Arabic with Latin and digits", "مرحبا abc def بكم ١٢٣ (نص) 40% ok", true},
      {"Latin with Arabic", repeated("abc مرحبا بكم def ", 12), false},
      {"a word wider than the line", "a verylongword b " + std::string(200, 'x') + " c", false},
      {"runs with no space between",
       repeated("ab\xD9\x85\xD8\xB1"
                "cd",
                40),
       false},
      {"short lines", repeated("- 12\n", 60), false},
      {"spaces alone", "     ", false},
      {"empty", "", true},
  };
}

// However a text is cut into steps, the lines are those of one layout done whole, and a line once
// there stays as it is.
TEST(ParagraphLayouter, StepsOfAnyBudgetGiveTheLinesOfOneLayoutDoneWhole) {
  for (const Text& t : texts()) {
    for (const float wrap : {10.0f, 45.0f, 1000.0f}) {
      FakeMeasurer whole_measurer;
      const BidiLayout whole = layout_bidi_paragraphs(whole_measurer, t.text, t.base_rtl, kFont, wrap);
      const std::vector<LineShape> expected = shapes(whole);
      for (const std::size_t budget : {std::size_t{1}, std::size_t{7}, std::size_t{40}, kWhole}) {
        SCOPED_TRACE(t.name + ", wrap " + std::to_string(wrap) + ", budget " + std::to_string(budget));
        FakeMeasurer measurer;
        ParagraphLayouter layouter(t.text, t.base_rtl, kFont, wrap);
        std::size_t laid_out = 0;
        int steps = 0;
        while (!layouter.advance(measurer, budget)) {
          ASSERT_LT(++steps, 100000) << "no end";
          const std::vector<LineShape> so_far = shapes(layouter.layout());
          ASSERT_LE(so_far.size(), expected.size());
          EXPECT_TRUE(std::equal(so_far.begin(), so_far.end(), expected.begin()));
          EXPECT_GE(layouter.laid_out_bytes(), laid_out);
          laid_out = layouter.laid_out_bytes();
          EXPECT_LE(laid_out, t.text.size());
        }
        EXPECT_TRUE(layouter.done());
        EXPECT_EQ(layouter.laid_out_bytes(), t.text.size());
        EXPECT_EQ(shapes(layouter.layout()), expected);
        EXPECT_EQ(layouter.layout().width, whole.width);
        EXPECT_EQ(layouter.layout().height, whole.height);
        // A step after the end does nothing.
        EXPECT_TRUE(layouter.advance(measurer, budget));
        EXPECT_EQ(shapes(layouter.layout()), expected);
      }
    }
  }
}

// A step spends its budget and one piece more at most: a hostile text of many short lines or of
// many runs costs each step a bounded number of measured bytes, counted, not timed.
TEST(ParagraphLayouter, EachStepMeasuresNoMoreThanItsBudgetAndOneRun) {
  const std::vector<Text> hostile{
      {"10,000 short lines", repeated("- 123\n", 10000), false},
      {"a paragraph of 5,000 words", repeated("word ", 5000), false},
      {"3,000 direction changes", repeated("ab\xD9\x85\xD8\xB1", 3000), false},
  };
  constexpr std::size_t kBudget = 512;
  for (const Text& t : hostile) {
    SCOPED_TRACE(t.name);
    CountingMeasurer measurer;
    ParagraphLayouter layouter(t.text, t.base_rtl, kFont, 300.0f);
    std::size_t units = 0;
    std::size_t longest_paragraph = 0;
    for (std::size_t start = 0; start <= t.text.size();) {
      const std::size_t end = std::min(t.text.find('\n', start), t.text.size());
      longest_paragraph = std::max(longest_paragraph, end - start + 1);
      start = end + 1;
    }
    int steps = 0;
    bool done = false;
    while (!done) {
      const std::size_t bytes_before = measurer.bytes;
      done = layouter.advance(measurer, kBudget);
      const std::size_t step_units = layouter.units() - units;
      units = layouter.units();
      // The space's measure in the first step: "a a", "aa" and " ".
      const std::size_t space = steps == 0 ? 6 : 0;
      EXPECT_LE(measurer.bytes - bytes_before, kBudget + measurer.longest + space);
      EXPECT_LE(step_units, kBudget + std::max(longest_paragraph, measurer.longest + 1) + 3);
      ++steps;
    }
    // The whole text took many steps, not one.
    EXPECT_GT(steps, static_cast<int>(t.text.size() / (4 * kBudget)));
  }
}

// A measurer that keeps what it laid out and says what it shaped: a text of one word repeated
// costs its splitting and one unit a run, not the bytes of every run again.
class CachingMeasurer : public FakeMeasurer {
 public:
  TextBlockRef layout_section(std::string_view text, const FontId& font) override {
    for (const TextBlockRef& block : kept_) {
      if (block->text == text) return block;
    }
    shaped_ += text.size();
    kept_.push_back(FakeMeasurer::layout_section(text, font));
    return kept_.back();
  }
  std::optional<std::uint64_t> shaped_bytes() const override { return shaped_; }

 private:
  std::vector<TextBlockRef> kept_;
  std::uint64_t shaped_ = 0;
};

TEST(ParagraphLayouter, CountsOnlyTheBytesTheMeasurerShapesAnew) {
  const std::string text = repeated("averyveryverylongword ", 400);
  CachingMeasurer caching;
  ParagraphLayouter counted(text, false, kFont, 300.0f);
  counted.advance(caching, kWhole);
  FakeMeasurer plain;
  ParagraphLayouter uncounted(text, false, kFont, 300.0f);
  uncounted.advance(plain, kWhole);
  EXPECT_EQ(shapes(counted.layout()), shapes(uncounted.layout()));
  // Splitting (a unit for eight bytes) and a unit for each of the 800 runs, the word shaped once;
  // without the count, every run's bytes.
  EXPECT_LT(counted.units(), text.size() / 8 + 1000);
  EXPECT_GT(uncounted.units(), text.size());
}

// A measurer that lays long sections out a part at a time, as the text engine does: each part
// takes the units it is given (64 bytes at least) and the last one lays the text out whole.
class PartsMeasurer : public FakeMeasurer {
 public:
  struct Section : SectionInPart {
    std::string text;
    FontId font;
    std::size_t done = 0;
  };
  std::unique_ptr<SectionInPart> begin_section(std::string_view text, const FontId& font) override {
    auto section = std::make_unique<Section>();
    section->text = std::string(text);
    section->font = font;
    ++sections;
    return section;
  }
  SectionPart continue_section(SectionInPart& base, std::size_t units) override {
    auto& section = static_cast<Section&>(base);
    const std::size_t part = std::min(std::max<std::size_t>(units, 64), section.text.size() - section.done);
    section.done += part;
    longest_part = std::max(longest_part, part);
    if (section.done < section.text.size()) return {nullptr, part};
    return {layout_section(section.text, section.font), part};
  }
  int sections = 0;
  std::size_t longest_part = 0;
};

// A run too long for a step goes to the measurer a part at a time within the step's budget; the
// lines are those of one layout done whole, and no step spends more than its budget and a part.
TEST(ParagraphLayouter, LaysALongRunOutAPartAtATime) {
  const std::vector<Text> long_runs{
      {"a word of 16,400 letters", std::string(16400, 'x'), false},
      {"an Arabic word between short ones", "ab " + repeated("\xD9\x85\xD8\xB1", 3000) + " cd", false},
      {"a long run in a right-to-left paragraph", "\xD9\x85 " + std::string(5000, '(') + " \xD9\x85", true},
  };
  constexpr std::size_t kBudget = 512;
  for (const Text& t : long_runs) {
    SCOPED_TRACE(t.name);
    FakeMeasurer whole_measurer;
    const std::vector<LineShape> expected =
        shapes(layout_bidi_paragraphs(whole_measurer, t.text, t.base_rtl, kFont, 300.0f));
    PartsMeasurer measurer;
    ParagraphLayouter layouter(t.text, t.base_rtl, kFont, 300.0f);
    std::size_t units = 0;
    int steps = 0;
    bool done = false;
    while (!done) {
      ASSERT_LT(steps, 1000) << "no end";
      done = layouter.advance(measurer, kBudget);
      const std::size_t step_units = layouter.units() - units;
      units = layouter.units();
      // One piece of work more at most: splitting the paragraph or turning the run around (a unit
      // for eight bytes), or a part; the first step also measures a space.
      const std::size_t piece = std::max<std::size_t>(t.text.size() / 8 + 1, 64 + 1);
      EXPECT_LE(step_units, kBudget + piece + 3) << "step " << steps;
      ++steps;
    }
    EXPECT_EQ(measurer.sections, 1);
    EXPECT_LE(measurer.longest_part, kBudget);
    EXPECT_GT(steps, static_cast<int>(t.text.size() / (2 * kBudget)));
    EXPECT_EQ(shapes(layouter.layout()), expected);
  }
}

}  // namespace
}  // namespace tolvane::bidi
