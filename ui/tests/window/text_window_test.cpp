// The text engine on a real window: an English, an Arabic, a Chinese and a Japanese line drawn
// through ImGui's draw lists with our glyph texture, read back as pixels and checked against the
// glyph boxes the painter reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../system_font_files.h"
#include "bidi/bidi_layout.h"
#include "imgui.h"
#include "test_window.h"
#include "ui/text/glyph_cache.h"
#include "ui/text/glyph_texture.h"
#include "ui/text/install_fonts.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/text_painter.h"

namespace tolvane::ui {
namespace {

// Draws four lines through the text engine and holds the pixels against the glyph boxes the
// painter recorded. Each line is laid out once, then painted in two frames; the draw lambda
// refills painted and line_of_glyph each time, so they describe the same frame as the pixels read
// back. The checks go from the font each line used, through the match of ink and boxes, to the
// order and joining of the Arabic letters.
constexpr int kWidth = 640;
constexpr int kHeight = 320;

struct Line {
  std::string name;
  std::string text;
  bool rtl;
};

TEST(TextWindow, DrawsEnglishArabicChineseAndJapaneseWhereTheEngineSaysItDid) {
  const auto cjk = testing::noto_cjk();
  const auto arabic = testing::noto_arabic();
  if (!cjk || !arabic) GTEST_SKIP() << "needs Noto Sans CJK (fonts-noto-cjk) and Noto Sans Arabic (fonts-noto-core)";
  testing::TestWindow window(kWidth, kHeight);
  ASSERT_TRUE(window.ready()) << "no GL 3.3 window on this display";

  TextEngine engine;
  install_fonts(engine, cjk, arabic);
  // Needs the window's GL context, and being declared after the window it is destroyed before that
  // context goes.
  GlyphTexture texture(opengl_texture_renderer());
  const std::vector<Line> lines{
      {"English", "Install updates", false},
      {"Arabic", "\xd8\xaa\xd8\xad\xd9\x85\xd9\x8a\xd9\x84 \xd9\x85\xd8\xac\xd8\xa7\xd9\x86\xd9\x8a",
       true},                                                                  // تحميل مجاني
      {"Chinese", "\xe6\xa3\x80\xe6\x9f\xa5\xe6\x9b\xb4\xe6\x96\xb0", false},  // 检查更新
      {"Japanese", "\xe3\x82\xa2\xe3\x83\x83\xe3\x83\x97\xe3\x83\x87\xe3\x83\xbc\xe3\x83\x88", false},  // アップデート
  };
  const bidi::FontId font{28.0f, "proportional"};
  std::vector<bidi::BidiLayout> layouts;
  // The wrap width of 600 is the 640 px window less 20 px on either side, the same width as the
  // rectangles painted into.
  for (const Line& line : lines)
    layouts.push_back(bidi::layout_bidi_paragraphs(engine, line.text, line.rtl, font, 600.0f));

  std::vector<PaintedGlyph> painted;
  std::vector<std::size_t> line_of_glyph;
  const auto draw = [&] {
    engine.begin_frame();
    painted.clear();
    line_of_glyph.clear();
    // Made anew in each frame, because ImGui's background draw list is filled between NewFrame and
    // Render.
    DrawListTextPainter painter(*ImGui::GetBackgroundDrawList(), engine, texture.id());
    painter.record_into(&painted);
    float top = 20.0f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const bidi::Rect rect{20.0f, top, kWidth - 20.0f, top + layouts[i].height};
      bidi::paint_bidi_lines(layouts[i], painter, rect, lines[i].rtl ? bidi::BidiAlign::Right : bidi::BidiAlign::Left,
                             0xFFFFFFFFu);
      line_of_glyph.resize(painted.size(), i);
      top += layouts[i].height + 24.0f;
    }
  };
  // The first frame fills the glyph cache; the second draws from it as every later frame does.
  window.render(draw, texture, engine.glyphs().atlas());
  window.render(draw, texture, engine.glyphs().atlas());
  int width = 0;
  int height = 0;
  const std::vector<std::uint8_t> pixels = window.read_back(width, height);
  // Glyph boxes are used as pixel coordinates below, which needs a framebuffer of the window's own
  // size; one scaled by two would be 1280 by 640.
  ASSERT_EQ(width, kWidth);
  ASSERT_EQ(height, kHeight);
  if (const char* path = std::getenv("TOLVANE_TEXT_SCREENSHOT")) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  }
  const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; };
  // White text on black makes brightness a measure of coverage; above 96 of 255, about 38 %,
  // counts as ink, so faint smoothed edges do not.
  const auto inked = [&](int x, int y) { return at(x, y) > 96; };

  // Every line drew glyphs of the font it needs.
  std::map<std::size_t, std::map<std::string, int>> faces_per_line;
  for (std::size_t g = 0; g < painted.size(); ++g) {
    const auto& glyph = painted[g].block->glyphs[painted[g].index];
    ++faces_per_line[line_of_glyph[g]][painted[g].block->face_names[glyph.face]];
  }
  // The text has 14 letters; the bound leaves room for one pair drawn as a single glyph.
  EXPECT_GE(faces_per_line[0]["Inter"], 13);
  // What the other three lines drew in their own font is taken from the total, so a glyph from a
  // fallback font in any line breaks the equality.
  EXPECT_EQ(faces_per_line[1]["Arabic"], static_cast<int>(painted.size() - faces_per_line[0]["Inter"] -
                                                          faces_per_line[2]["CJK"] - faces_per_line[3]["CJK"]));
  EXPECT_GE(faces_per_line[1]["Arabic"], 9);
  EXPECT_EQ(faces_per_line[2]["CJK"], 4);
  EXPECT_EQ(faces_per_line[3]["CJK"], 6);

  // Each glyph box holds ink, and no ink lies outside the boxes.
  std::vector<std::uint8_t> covered(pixels.size(), 0);
  for (std::size_t g = 0; g < painted.size(); ++g) {
    const PaintedGlyph& p = painted[g];
    // The end is exclusive: a box from 10 to 18 covers columns 10 to 17.
    const int x0 = static_cast<int>(p.min.x);
    const int y0 = static_cast<int>(p.min.y);
    const int x1 = static_cast<int>(p.max.x);
    const int y1 = static_cast<int>(p.max.y);
    // Stops the test before a box off the picture could index outside pixels and covered.
    ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= width && y1 <= height) << lines[line_of_glyph[g]].name;
    int ink = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        ink += inked(x, y) ? 1 : 0;
        covered[static_cast<std::size_t>(y) * width + x] = 1;
      }
    }
    // Also requires that the painter reports no box for a space, since that would hold no ink.
    EXPECT_GT(ink, 0) << lines[line_of_glyph[g]].name << " glyph " << p.index << " has no ink";
  }
  int stray = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) stray += (inked(x, y) && !covered[static_cast<std::size_t>(y) * width + x]) ? 1 : 0;
  }
  EXPECT_EQ(stray, 0) << "ink outside every glyph box";

  // The Arabic line runs right to left: its first word is right of its second, and within each
  // word the letters go from the right edge leftwards.
  std::vector<const PaintedGlyph*> arabic_glyphs;
  for (std::size_t g = 0; g < painted.size(); ++g) {
    if (line_of_glyph[g] == 1) arabic_glyphs.push_back(&painted[g]);
  }
  ASSERT_FALSE(arabic_glyphs.empty());
  const ShapedBlock* first_word = nullptr;
  const ShapedBlock* second_word = nullptr;
  float first_left = 1e9f;
  float second_right = -1e9f;
  float line_right = -1e9f;
  for (const PaintedGlyph* p : arabic_glyphs) {
    line_right = std::max(line_right, p->max.x);
    if (p->block->text == "\xd8\xaa\xd8\xad\xd9\x85\xd9\x8a\xd9\x84") {
      first_word = p->block;
      first_left = std::min(first_left, p->min.x);
    } else {
      second_word = p->block;
      second_right = std::max(second_right, p->max.x);
    }
  }
  ASSERT_NE(first_word, nullptr);
  ASSERT_NE(second_word, nullptr);
  EXPECT_GT(first_left, second_right) << "the first Arabic word is not to the right of the second";
  // The rectangle ends at 620 and the rightmost box must pass 614, which allows for a little space
  // beside the letter.
  EXPECT_GT(line_right, kWidth - 20.0f - 6.0f) << "an Arabic line aligned right ends at the right edge";
  const auto& word_glyphs = first_word->glyphs;
  // Glyphs are stored from left to right, so in this word the source positions must fall strictly;
  // two glyphs of one cluster would fail too.
  for (std::size_t i = 1; i < word_glyphs.size(); ++i) EXPECT_LT(word_glyphs[i].cluster, word_glyphs[i - 1].cluster);

  // Joined: the first word (all its letters join both ways) is one unbroken stroke from its
  // leftmost to its rightmost ink.
  float word_min_x = 1e9f, word_max_x = -1e9f, word_min_y = 1e9f, word_max_y = -1e9f;
  for (const PaintedGlyph* p : arabic_glyphs) {
    if (p->block != first_word) continue;
    word_min_x = std::min(word_min_x, p->min.x);
    word_max_x = std::max(word_max_x, p->max.x);
    word_min_y = std::min(word_min_y, p->min.y);
    word_max_y = std::max(word_max_y, p->max.y);
  }
  int empty_columns = 0;
  // Two columns at either end are left out, where the stroke may thin below the ink threshold: a
  // box from 100 to 180 is scanned from 102 to 177.
  for (int x = static_cast<int>(word_min_x) + 2; x < static_cast<int>(word_max_x) - 2; ++x) {
    bool any = false;
    for (int y = static_cast<int>(word_min_y); y < static_cast<int>(word_max_y) && !any; ++y) any = inked(x, y);
    empty_columns += any ? 0 : 1;
  }
  EXPECT_EQ(empty_columns, 0) << "the joined Arabic word has gaps";
}

}  // namespace
}  // namespace tolvane::ui
