// The text engine's cache of laid-out texts: what tells entries apart, ageing by frames, the
// bound, and the engine's laid-out paragraphs on top of it, also those a handle lays out a part a
// frame.

#include "ui/text/text_engine_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "bidi/bidi_layout.h"
#include "hostile_notes.h"
#include "system_font_files.h"
#include "ui/text/font_families.h"
#include "ui/text/text_engine.h"

namespace tolvane::ui {
namespace {

using Cache = TextLayoutCache<std::string>;

TEST(TextLayoutCache, EveryPartOfTheKeyTellsEntriesApart) {
  const TextLayoutKey base{"Install", "proportional", 14.0f, 0.0f, 400.0f, TextDirection::LeftToRight};
  std::vector<TextLayoutKey> keys{base};
  const auto varied = [&](auto change) {
    TextLayoutKey key = base;
    change(key);
    keys.push_back(key);
  };
  varied([](TextLayoutKey& k) { k.text = "Install "; });
  varied([](TextLayoutKey& k) { k.text = ""; });
  varied([](TextLayoutKey& k) { k.family = "medium"; });
  varied([](TextLayoutKey& k) { k.family = ""; });
  varied([](TextLayoutKey& k) { k.size = 14.5f; });
  varied([](TextLayoutKey& k) { k.letter_spacing = 1.0f; });
  varied([](TextLayoutKey& k) { k.letter_spacing = -0.0f; });
  varied([](TextLayoutKey& k) { k.wrap_width = 399.0f; });
  varied([](TextLayoutKey& k) { k.wrap_width = std::numeric_limits<float>::infinity(); });
  varied([](TextLayoutKey& k) { k.wrap_width = std::nanf(""); });
  varied([](TextLayoutKey& k) { k.direction = TextDirection::RightToLeft; });
  varied([](TextLayoutKey& k) { k.direction = TextDirection::None; });
  // Text and family run into each other when only joined: the key keeps them apart.
  varied([](TextLayoutKey& k) {
    k.text = "Installp";
    k.family = "roportional";
  });

  Cache cache(100, 10);
  for (std::size_t i = 0; i < keys.size(); ++i) cache.insert(keys[i], std::to_string(i));
  ASSERT_EQ(cache.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string* found = cache.find(keys[i]);
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(*found, std::to_string(i));
  }
  // Equal keys over other storage find the same entry; storing again replaces the value.
  const std::string text(base.text);
  const std::string family(base.family);
  TextLayoutKey copy = base;
  copy.text = text;
  copy.family = family;
  ASSERT_NE(cache.find(copy), nullptr);
  EXPECT_EQ(*cache.find(copy), "0");
  cache.insert(copy, "again");
  EXPECT_EQ(*cache.find(base), "again");
  EXPECT_EQ(cache.size(), keys.size());
}

TEST(TextLayoutCache, EntriesLeaveOnceUnusedForTheirAge) {
  Cache cache(100, 3);
  const TextLayoutKey kept{"kept", "mono"};
  const TextLayoutKey left{"left", "mono"};
  cache.insert(kept, "k");
  cache.insert(left, "l");
  for (int frame = 1; frame <= 3; ++frame) {
    cache.begin_frame();
    ASSERT_NE(cache.find(kept), nullptr) << frame;  // used every frame
  }
  EXPECT_EQ(cache.size(), 2u) << "three frames unused is still within the age";
  cache.begin_frame();
  EXPECT_EQ(cache.find(left), nullptr);
  EXPECT_NE(cache.find(kept), nullptr);
  EXPECT_EQ(cache.size(), 1u);
  for (int frame = 0; frame < 4; ++frame) cache.begin_frame();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.find(kept), nullptr);
}

TEST(TextLayoutCache, PastItsCapacityTheLeastRecentlyUsedLeave) {
  Cache cache(3, 1000);
  const std::vector<std::string> texts{"a", "b", "c", "d", "e"};
  const auto key = [&](std::size_t i) { return TextLayoutKey{texts[i], "mono"}; };
  for (std::size_t i = 0; i < 3; ++i) cache.insert(key(i), texts[i]);
  ASSERT_NE(cache.find(key(0)), nullptr);  // "a" is now the most recently used
  cache.insert(key(3), "d");               // "b" leaves
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.find(key(1)), nullptr);
  cache.insert(key(4), "e");  // then "c"
  EXPECT_EQ(cache.find(key(2)), nullptr);
  for (const std::size_t i : {0, 3, 4}) EXPECT_NE(cache.find(key(i)), nullptr) << texts[i];
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.find(key(0)), nullptr);
}

FontDefinitions installed_fonts() {
  return build_font_definitions(default_font_definitions(), nullptr, testing::noto_arabic());
}

// The layout's geometry and texts, to compare a cached layout with a fresh one.
std::string describe(const bidi::BidiLayout& layout) {
  std::string out = std::to_string(layout.width);
  out.append("x").append(std::to_string(layout.height));
  for (const bidi::BidiLine& line : layout.lines) {
    out.append(" |").append(std::to_string(line.width));
    for (const bidi::PlacedBlock& placed : line.blocks) {
      out.append(" ").append(std::to_string(placed.x)).append(":").append(placed.block->text);
    }
  }
  return out;
}

TEST(TextEngine, LaidOutParagraphsAreCachedByTextFontWidthAndDirection) {
  TextEngine engine(installed_fonts());
  const bidi::FontId font{14.0f, "proportional"};
  const std::string text = "Update \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 available (2.4.1)";  // with مرحبا
  const auto first = engine.layout_paragraphs(text, false, font, 120.0f);
  EXPECT_EQ(describe(*first), describe(bidi::layout_bidi_paragraphs(engine, text, false, font, 120.0f)));
  EXPECT_GT(first->lines.size(), 1u);
  EXPECT_EQ(engine.layout_paragraphs(text, false, font, 120.0f), first);
  EXPECT_NE(engine.layout_paragraphs(text, true, font, 120.0f), first);
  EXPECT_NE(engine.layout_paragraphs(text, false, font, 1000.0f), first);
  EXPECT_NE(engine.layout_paragraphs(text, false, bidi::FontId{14.0f, "medium"}, 120.0f), first);
  EXPECT_NE(engine.layout_paragraphs(text, false, bidi::FontId{15.0f, "proportional"}, 120.0f), first);
  EXPECT_EQ(describe(*engine.layout_paragraphs(text, true, font, 120.0f)),
            describe(bidi::layout_bidi_paragraphs(engine, text, true, font, 120.0f)));

  // Asked for in every frame it stays; unused for long it is laid out anew, alike.
  for (int frame = 0; frame < 400; ++frame) {
    engine.begin_frame();
    ASSERT_EQ(engine.layout_paragraphs(text, false, font, 120.0f), first) << frame;
  }
  for (int frame = 0; frame < 1000; ++frame) engine.begin_frame();
  const auto later = engine.layout_paragraphs(text, false, font, 120.0f);
  EXPECT_NE(later, first);
  EXPECT_EQ(describe(*later), describe(*first));
  // New definitions drop the cache; the old layout stays usable.
  engine.set_font_definitions(installed_fonts());
  EXPECT_NE(engine.layout_paragraphs(text, false, font, 120.0f), later);
  EXPECT_EQ(describe(*later), describe(*first));
}

// Each hostile release note through a label's handle, one update a frame: the first frame shapes
// no more than the frame's allowance and one run (counted in bytes, not timed), the text is whole
// within a few frames, and its lines are those of one layout done whole.
TEST(TextHandle, ALongTextIsLaidOutAPartAFrameIntoTheLinesOfOneWholeLayout) {
  TextEngine engine(installed_fonts());
  const bidi::FontId font{14.0f, "proportional"};
  std::vector<testing::HostileNotes> notes = testing::hostile_notes();
  notes.push_back({"a long Arabic and Latin text", ""});
  for (int i = 0; i < 300; ++i) notes.back().notes.append("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 Vellum 2.4 (");
  for (const testing::HostileNotes& hostile : notes) {
    SCOPED_TRACE(hostile.name);
    const std::string& text = hostile.notes;
    ASSERT_GT(text.size(), TextHandle::kWholeLayoutBytes);
    TextHandle handle;
    engine.begin_frame();
    const std::uint64_t before = *engine.shaped_bytes();
    handle.update(engine, text, false, font, 300.0f);
    // The longest stretch with no space and no line feed: one run at most.
    std::size_t longest = 0;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
      longest = std::max(longest, end - start);
      start = end + 1;
    }
    EXPECT_LE(*engine.shaped_bytes() - before, TextEngine::kLayoutUnitsPerFrame + longest);
    // Ten thousand lines of three runs each are more than one frame's work.
    if (hostile.name == "10,000 short lines") {
      EXPECT_TRUE(handle.pending());
    }
    int frames = 1;
    while (handle.pending() && frames < 100) {
      engine.begin_frame();
      handle.update(engine, text, false, font, 300.0f);
      ++frames;
      EXPECT_GE(handle.height(), handle.layout()->height);
    }
    EXPECT_FALSE(handle.pending());
    EXPECT_EQ(describe(*handle.layout()), describe(bidi::layout_bidi_paragraphs(engine, text, false, font, 300.0f)));
    EXPECT_EQ(handle.width(), handle.layout()->width);
    EXPECT_EQ(handle.height(), handle.layout()->height);
    EXPECT_EQ(handle.layouts(), 1u);
  }
}

// A scroll bar that comes and goes while a long text is laid out gives its label two wrap widths
// in turn: each goes on where it stopped, so both come out whole, and then neither is laid out
// again.
TEST(TextHandle, ALongTextAtTwoWrapWidthsInTurnStillComesOutWhole) {
  TextEngine engine(installed_fonts());
  const bidi::FontId font{14.0f, "proportional"};
  std::string text;
  for (int i = 0; i < 2000; ++i) text.append("- fixed item ").append(std::to_string(i)).append("\n");
  TextHandle handle;
  int frame = 0;
  for (; frame < 200; ++frame) {
    engine.begin_frame();
    handle.update(engine, text, false, font, frame % 2 == 0 ? 300.0f : 320.0f);
    if (!handle.pending() && frame % 2 == 1) break;
  }
  EXPECT_LT(frame, 200) << "never whole";
  const std::uint64_t shaped = *engine.shaped_bytes();
  for (int more = 0; more < 4; ++more) {
    engine.begin_frame();
    const float wrap = more % 2 == 0 ? 300.0f : 320.0f;
    EXPECT_EQ(describe(handle.update(engine, text, false, font, wrap)),
              describe(bidi::layout_bidi_paragraphs(engine, text, false, font, wrap)));
    EXPECT_FALSE(handle.pending());
  }
  EXPECT_EQ(*engine.shaped_bytes(), shaped);
}

// A text within kWholeLayoutBytes is whole in the update that asks for it, as every label was.
TEST(TextHandle, AShortTextIsWholeAtOnce) {
  TextEngine engine(installed_fonts());
  const bidi::FontId font{14.0f, "proportional"};
  std::string text;
  while (text.size() + 12 <= TextHandle::kWholeLayoutBytes) text.append("Fixes crash\n");
  TextHandle handle;
  engine.begin_frame();
  EXPECT_EQ(describe(handle.update(engine, text, false, font, 300.0f)),
            describe(bidi::layout_bidi_paragraphs(engine, text, false, font, 300.0f)));
  EXPECT_FALSE(handle.pending());
}

}  // namespace
}  // namespace tolvane::ui
