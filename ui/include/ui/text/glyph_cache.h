#pragma once
// Rasterised glyphs packed into one RGBA image (white, coverage in alpha) that a GPU texture
// mirrors. Pure memory: the upload is GlyphTexture's job.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tolvane::ui {

class FontFace;

// Where a glyph image sits in the atlas and how it sits on the pen position.
struct AtlasGlyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // texture coordinates of the image
  float left = 0;                        // pixels from the pen position to the image's left edge
  float top = 0;                         // pixels from the baseline up to the image's top edge
  float width = 0;                       // image size in pixels; 0 for a glyph with no ink (a space)
  float height = 0;
};

struct AtlasRegion {
  int x = 0, y = 0, width = 0, height = 0;
};

// Shelf packing with a one-pixel gap around every image.
class GlyphAtlas {
 public:
  GlyphAtlas(int width, int height);

  // Room for a w x h image; none when the atlas is full.
  std::optional<AtlasRegion> allocate(int width, int height);
  // Copies 8-bit coverage (rows of `pitch` bytes) into `region`.
  void write(const AtlasRegion& region, const std::uint8_t* coverage, int pitch);
  // Empties the atlas at a new size.
  void reset(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  // One byte of coverage per pixel, top row first.
  const std::vector<std::uint8_t>& coverage() const { return coverage_; }
  // Rows [top, top + count) as the texture holds them: white RGBA whose alpha is the coverage.
  void rgba_rows(int top, int count, std::vector<std::uint8_t>& out) const;

  // Rows changed since mark_clean (y0 < y1), and whether the size changed.
  int dirty_top() const { return dirty_top_; }
  int dirty_bottom() const { return dirty_bottom_; }
  std::uint64_t generation() const { return generation_; }  // counts resets
  void mark_clean();

 private:
  struct Shelf {
    int y = 0;
    int height = 0;
    int x = 0;
  };
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> coverage_;
  std::vector<Shelf> shelves_;
  int dirty_top_ = 0;
  int dirty_bottom_ = 0;
  std::uint64_t generation_ = 0;
};

// Glyph images by face, glyph id and pixel size, rendered on first use.
class GlyphCache {
 public:
  // Most frames need fewer than 512² pixels of glyphs; a frame that needs more doubles the atlas.
  static constexpr int kInitialSize = 512;
  static constexpr int kMaxSize = 4096;

  GlyphCache();

  // The image of `glyph` at `pixel_size`; none when the atlas is full this frame (the next frame
  // has room again).
  const AtlasGlyph* find(const FontFace& face, std::uint32_t glyph, float pixel_size);

  // When the atlas filled up in the frame before, doubles it (up to kMaxSize) or else empties it.
  void begin_frame();

  // Drops every image, keeping the atlas's size: the glyphs of another display scale go.
  void clear();

  // True when a glyph found no room in this frame, so the frame misses text and must be drawn again.
  bool overflowed() const { return overflowed_; }

  // Changes whenever earlier results of find may no longer be valid; never 0.
  std::uint64_t generation() const { return atlas_.generation(); }

  GlyphAtlas& atlas() { return atlas_; }
  const GlyphAtlas& atlas() const { return atlas_; }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Key {
    std::uint64_t face;
    std::uint32_t glyph;
    std::uint32_t quarter_pixels;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  GlyphAtlas atlas_;
  std::unordered_map<Key, AtlasGlyph, KeyHash> entries_;
  bool overflowed_ = false;
};

}  // namespace tolvane::ui
