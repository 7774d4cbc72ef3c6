// Packing glyph images into the atlas, rendering them once, and starting again when it is full.

#include "ui/text/glyph_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/text/font_families.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/text_painter.h"

namespace tolvane::ui {
namespace {

// Tests the glyph images from the bottom up: packing them into the atlas, tracking which rows
// changed, caching one image per glyph and size, and growing when the atlas is full. The cache
// tests lay out a short text first, because that yields the face and glyph numbers the cache is
// asked for. This helper widens both regions by the gap, so images that merely touch count as
// overlapping: one at x = 1 with width 10 lets its neighbour start at 12, not at 11.
bool overlap(const AtlasRegion& a, const AtlasRegion& b) {
  // One pixel of gap is kept between images.
  return a.x < b.x + b.width + 1 && b.x < a.x + a.width + 1 && a.y < b.y + b.height + 1 && b.y < a.y + a.height + 1;
}

TEST(GlyphAtlas, PacksImagesApartInsideItsBoundsUntilFull) {
  GlyphAtlas atlas(64, 64);
  std::vector<AtlasRegion> placed;
  const std::vector<std::pair<int, int>> sizes{{10, 12}, {20, 12}, {5, 5}, {30, 20}, {62, 3}, {7, 18}, {12, 12}};
  for (const auto& [w, h] : sizes) {
    const auto region = atlas.allocate(w, h);
    ASSERT_TRUE(region) << w << "x" << h;
    EXPECT_EQ(region->width, w);
    EXPECT_EQ(region->height, h);
    EXPECT_GE(region->x, 1);
    EXPECT_GE(region->y, 1);
    EXPECT_LE(region->x + w, 63);
    EXPECT_LE(region->y + h, 63);
    for (const auto& other : placed) EXPECT_FALSE(overlap(*region, other));
    placed.push_back(*region);
  }
  // One free pixel on either side leaves 62 of the 64 columns, the width of the widest image
  // placed above.
  EXPECT_FALSE(atlas.allocate(63, 1)) << "wider than the atlas less its gaps";
  EXPECT_FALSE(atlas.allocate(0, 4));
  int more = 0;
  while (atlas.allocate(8, 8) && more < 1000) ++more;
  // Sixty-four images of 8 by 8 would fill the atlas with no gaps and nothing else in it, so fewer
  // must fit. The cap of 1000 above just ends the loop.
  EXPECT_LT(more, 64);
  EXPECT_FALSE(atlas.allocate(8, 8));
}

TEST(GlyphAtlas, WritesCoverageAsAlphaOverWhiteAndTracksChangedRows) {
  GlyphAtlas atlas(16, 16);
  EXPECT_EQ(atlas.dirty_top(), 0);
  EXPECT_EQ(atlas.dirty_bottom(), 16);  // new: everything to upload
  const auto generation = atlas.generation();
  // A new atlas counts as changed throughout. Clearing that first makes the range below show the
  // written rows alone.
  atlas.mark_clean();
  const auto region = atlas.allocate(2, 3);
  ASSERT_TRUE(region);
  // Each row has two pixels of coverage and one byte of padding, the 99, which must not reach the
  // atlas.
  const std::uint8_t coverage[] = {10, 20, 99, 30, 40, 99, 50, 60, 99};  // pitch 3
  atlas.write(*region, coverage, 3);
  EXPECT_EQ(atlas.dirty_top(), region->y);
  EXPECT_EQ(atlas.dirty_bottom(), region->y + 3);
  std::vector<std::uint8_t> pixels;
  atlas.rgba_rows(0, atlas.height(), pixels);
  // Captures `pixels` and the atlas by reference, so after the reset it reads the new contents
  // with the new width.
  const auto at = [&](int x, int y) { return &pixels[(static_cast<std::size_t>(y) * atlas.width() + x) * 4]; };
  EXPECT_EQ(at(region->x, region->y)[3], 10);
  EXPECT_EQ(at(region->x + 1, region->y + 1)[3], 40);
  EXPECT_EQ(at(region->x, region->y + 2)[3], 50);
  EXPECT_EQ(at(region->x + 1, region->y + 1)[0], 255);
  EXPECT_EQ(at(region->x + 2, region->y)[3], 0) << "the gap stays empty";
  // The rows asked for replace the vector's contents, so the index below counts from the start of
  // that one row.
  atlas.rgba_rows(region->y + 1, 1, pixels);
  EXPECT_EQ(pixels.size(), 16u * 4u) << "one row";
  EXPECT_EQ(pixels[(region->x + 1) * 4 + 3], 40);
  atlas.reset(32, 32);
  EXPECT_EQ(atlas.width(), 32);
  EXPECT_NE(atlas.generation(), generation);
  atlas.rgba_rows(0, atlas.height(), pixels);
  EXPECT_EQ(at(region->x, region->y)[3], 0);
}

TEST(GlyphCache, RendersEachGlyphOncePerSizeAndKeepsNoImageForBlankGlyphs) {
  TextEngine engine(build_font_definitions(default_font_definitions(), nullptr, nullptr));
  const auto block = engine.layout("A A", bidi::FontId{16.0f, "proportional"});
  ASSERT_EQ(block->glyphs.size(), 3u);
  GlyphCache& cache = engine.glyphs();
  const auto& face = *block->faces[0];
  const AtlasGlyph* a = cache.find(face, block->glyphs[0].glyph, 16.0f);
  ASSERT_NE(a, nullptr);
  EXPECT_GT(a->width, 5.0f);
  EXPECT_GT(a->height, 5.0f);
  EXPECT_GT(a->top, 5.0f);  // a capital stands on the baseline
  // The second A of "A A" returns the very same entry, so the pointer comparison shows that
  // nothing was rendered twice.
  EXPECT_EQ(cache.find(face, block->glyphs[2].glyph, 16.0f), a);
  EXPECT_EQ(cache.find(face, block->glyphs[0].glyph, 16.1f), a) << "sizes within a quarter pixel share";
  const AtlasGlyph* big = cache.find(face, block->glyphs[0].glyph, 32.0f);
  ASSERT_NE(big, a);
  // `a` is read after another glyph was added, so entries must keep their address as the cache
  // fills. The factor 1.8 instead of 2 allows for whole-pixel rounding.
  EXPECT_GT(big->height, a->height * 1.8f);
  const AtlasGlyph* space = cache.find(face, block->glyphs[1].glyph, 16.0f);
  // A blank glyph has an entry with zero width. Null is kept for a glyph that found no room.
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->width, 0.0f);
  // The A at 16, the A at 32 and the space.
  EXPECT_EQ(cache.size(), 3u);
}

TEST(GlyphCache, AFullAtlasGrowsInTheNextFrame) {
  TextEngine engine(build_font_definitions(default_font_definitions(), nullptr, nullptr));
  const auto block = engine.layout("W", bidi::FontId{16.0f, "proportional"});
  GlyphCache& cache = engine.glyphs();
  const auto& face = *block->faces[0];
  // Ever larger sizes of one glyph fill the atlas.
  float size = 40.0f;
  while (cache.find(face, block->glyphs[0].glyph, size) != nullptr && size < 4000.0f) size += 1.0f;
  ASSERT_LT(size, 4000.0f) << "the atlas never filled";
  // Far smaller than the image that failed, and refused all the same: after the first failure the
  // cache takes no new glyphs until the next frame.
  EXPECT_EQ(cache.find(face, block->glyphs[0].glyph, 12.0f), nullptr) << "nothing more this frame";
  EXPECT_TRUE(cache.overflowed()) << "the frame must be drawn again";
  // Growing waits for this call and empties the cache, so entries found before it must not be used
  // afterwards.
  engine.begin_frame();
  EXPECT_FALSE(cache.overflowed());
  EXPECT_EQ(cache.atlas().width(), 2 * GlyphCache::kInitialSize);
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_NE(cache.find(face, block->glyphs[0].glyph, 12.0f), nullptr);
}

TEST(TextPainter, PremultipliedColoursBecomeStraightImGuiColours) {
  // Undoing the premultiplication divides by alpha: red 0x40 at alpha 0x80 is 64 * 255 / 128,
  // rounded to 128. Red 0xFF at the same alpha would give 508 and stops at 255.
  const std::vector<std::pair<bidi::Colour, ImU32>> cases{
      {0xFFFFFFFFu, IM_COL32(255, 255, 255, 255)},     {0x10101014u & 0xFFFFFF00u, 0u},  // fully transparent
      {0x101014FFu, IM_COL32(0x10, 0x10, 0x14, 0xFF)}, {0x80808080u, IM_COL32(255, 255, 255, 0x80)},
      {0x40000080u, IM_COL32(128, 0, 0, 0x80)},        {0xFF000080u, IM_COL32(255, 0, 0, 0x80)},  // out of range clamps
  };
  for (const auto& [premultiplied, expected] : cases) {
    EXPECT_EQ(imgui_colour(premultiplied), expected) << std::hex << premultiplied;
  }
}

}  // namespace
}  // namespace tolvane::ui
