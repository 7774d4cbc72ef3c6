// The glyph texture against a recording renderer: what reaches the GPU, and when.

#include "ui/text/glyph_texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/text/glyph_cache.h"

namespace tolvane::ui {
namespace {

// Records the texture calls as text instead of performing them, so that the tests can compare
// exactly what a GlyphTexture sends and when. The one handle it gives out is the address of a
// member, and a call with another pointer is logged as foreign. The tests change an atlas, sync
// the texture with it and read the log.
class RecordingRenderer final : public TextureRenderer {
 public:
  std::vector<std::string> calls;

  void* create_texture(int width, int height, const std::uint8_t*) override {
    calls.push_back("create " + std::to_string(width) + "x" + std::to_string(height));
    return &handle_;
  }
  void replace_texture(void* texture, int width, int height, const std::uint8_t*) override {
    calls.push_back(std::string(texture == &handle_ ? "replace " : "replace foreign ") + std::to_string(width) + "x" +
                    std::to_string(height));
  }
  void update_rows(void* texture, int width, int top, int rows, const std::uint8_t* rgba) override {
    calls.push_back(std::string(texture == &handle_ ? "rows " : "rows foreign ") + std::to_string(width) + " " +
                    std::to_string(top) + "+" + std::to_string(rows));
    rows_sent.assign(rgba, rgba + static_cast<std::size_t>(width) * rows * 4);
  }
  void release_texture(void* texture) override { calls.push_back(texture == &handle_ ? "release" : "release foreign"); }

  std::vector<std::uint8_t> rows_sent;  // the RGBA pixels the last row update sent

 private:
  int handle_ = 0;
};

TEST(GlyphTexture, MadeOnceThenChangedRowsThenReplacedUnderTheSameHandle) {
  RecordingRenderer renderer;
  GlyphAtlas atlas(16, 16);
  {
    GlyphTexture texture(renderer);
    EXPECT_EQ(texture.id(), nullptr);
    texture.sync(atlas);
    void* const id = texture.id();
    EXPECT_NE(id, nullptr);

    // Adds no entry to the log, which the count of four at the end relies on.
    texture.sync(atlas);  // clean: nothing to send

    const std::optional<AtlasRegion> region = atlas.allocate(2, 2);
    ASSERT_TRUE(region.has_value());
    const std::vector<std::uint8_t> coverage(4, 0xff);
    atlas.write(*region, coverage.data(), 2);
    // Read before the sync, because the sync marks the atlas clean and the range would be empty
    // afterwards.
    const int top = atlas.dirty_top();
    const int bottom = atlas.dirty_bottom();
    texture.sync(atlas);
    std::vector<std::uint8_t> expected;
    atlas.rgba_rows(top, bottom - top, expected);
    EXPECT_EQ(renderer.rows_sent, expected);
    EXPECT_EQ(atlas.dirty_top(), atlas.dirty_bottom());

    atlas.reset(32, 32);
    texture.sync(atlas);
    // The handle survives the change of size, so draw commands that refer to it stay valid.
    EXPECT_EQ(texture.id(), id);
  }
  ASSERT_EQ(renderer.calls.size(), 4u);
  EXPECT_EQ(renderer.calls[0], "create 16x16");
  // Searching backwards from position 0 can match just the beginning, so the row numbers may vary
  // with the packing.
  EXPECT_EQ(renderer.calls[1].rfind("rows 16 ", 0), 0u) << renderer.calls[1];
  EXPECT_EQ(renderer.calls[2], "replace 32x32");
  // Logged when the inner scope ended and the texture was destroyed.
  EXPECT_EQ(renderer.calls[3], "release");
}

TEST(GlyphTexture, NeverSyncedReleasesNothing) {
  RecordingRenderer renderer;
  { GlyphTexture texture(renderer); }
  // Without a sync no texture was created, so the destructor has no handle to release.
  EXPECT_TRUE(renderer.calls.empty());
}

}  // namespace
}  // namespace tolvane::ui
