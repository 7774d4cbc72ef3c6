/*
 * Keeps rendered glyph images in one texture atlas and remembers where each one lies.
 * GlyphCache::find looks a glyph up by face, size and index, and on a miss renders it, reserves a
 * region and writes the pixels. The atlas packs images on horizontal shelves and tracks the
 * changed rows for upload. When it is full, lookups of new glyphs fail until begin_frame empties
 * it, doubling its size up to a limit.
 */
#include "ui/text/glyph_cache.h"

#include <algorithm>
#include <cmath>

#include "font_face.h"

namespace tolvane::ui {
namespace {
constexpr int kGap = 1;  // empty pixels around every image, so that filtering never bleeds
}

GlyphAtlas::GlyphAtlas(int width, int height) { reset(width, height); }

void GlyphAtlas::reset(int width, int height) {
  width_ = width;
  height_ = height;
  coverage_.assign(static_cast<std::size_t>(width) * height, 0);
  shelves_.clear();
  dirty_top_ = 0;
  // All rows count as changed, since the old contents are gone. The new generation number marks
  // regions handed out earlier as outdated.
  dirty_bottom_ = height;
  ++generation_;
}

std::optional<AtlasRegion> GlyphAtlas::allocate(int width, int height) {
  const int w = width + kGap;
  const int h = height + kGap;
  // The width needs a gap on both sides: an image of 10 pixels takes 1 + 10 + 1 and fits only if
  // the atlas is at least 12 wide.
  if (width <= 0 || height <= 0 || w + kGap > width_) return std::nullopt;
  // The shelf that wastes least height; a new one below the last when none fits.
  Shelf* best = nullptr;
  for (Shelf& shelf : shelves_) {
    if (shelf.height >= h && shelf.x + w <= width_ && (best == nullptr || shelf.height < best->height)) {
      best = &shelf;
    }
  }
  // A shelf more than twice the needed height is avoided while there is room for a new one. For h
  // = 11 a shelf of 30 is passed over, but it is still used if no new shelf fits below.
  if (best == nullptr || best->height > h * 2) {
    const int y = shelves_.empty() ? kGap : shelves_.back().y + shelves_.back().height;
    if (y + h > height_) {
      if (best == nullptr) return std::nullopt;
    } else {
      shelves_.push_back({y, h, kGap});
      best = &shelves_.back();
    }
  }
  const AtlasRegion region{best->x, best->y, width, height};
  best->x += w;
  return region;
}

// The region must come from allocate since the last reset; its bounds are not checked here.
void GlyphAtlas::write(const AtlasRegion& region, const std::uint8_t* coverage, int pitch) {
  for (int row = 0; row < region.height; ++row) {
    std::uint8_t* out = coverage_.data() + static_cast<std::size_t>(region.y + row) * width_ + region.x;
    const std::uint8_t* in = coverage + static_cast<std::ptrdiff_t>(row) * pitch;
    std::copy(in, in + region.width, out);
  }
  // An empty dirty range must be replaced and not merged, or its zero top would drag in all rows
  // above the region.
  if (dirty_top_ >= dirty_bottom_) {
    dirty_top_ = region.y;
    dirty_bottom_ = region.y + region.height;
  } else {
    dirty_top_ = std::min(dirty_top_, region.y);
    dirty_bottom_ = std::max(dirty_bottom_, region.y + region.height);
  }
}

void GlyphAtlas::rgba_rows(int top, int count, std::vector<std::uint8_t>& out) const {
  const std::size_t first = static_cast<std::size_t>(top) * width_;
  const std::size_t pixels = static_cast<std::size_t>(count) * width_;
  // White everywhere, so that only the alpha (the coverage) varies.
  out.assign(pixels * 4, 255);
  // The caller must keep top + count within the atlas height.
  for (std::size_t i = 0; i < pixels; ++i) out[i * 4 + 3] = coverage_[first + i];
}

void GlyphAtlas::mark_clean() {
  dirty_top_ = 0;
  dirty_bottom_ = 0;
}

std::size_t GlyphCache::KeyHash::operator()(const Key& key) const {
  std::uint64_t h = key.face * 0x9E3779B97F4A7C15ull;
  h ^= (static_cast<std::uint64_t>(key.glyph) << 20) ^ key.quarter_pixels;
  h *= 0xBF58476D1CE4E5B9ull;
  return static_cast<std::size_t>(h ^ (h >> 31));
}

GlyphCache::GlyphCache() : atlas_(kInitialSize, kInitialSize) {}

const AtlasGlyph* GlyphCache::find(const FontFace& face, std::uint32_t glyph, float pixel_size) {
  // Sizes are rounded to quarter pixels so that nearly equal sizes share an image: 13.1 becomes 52
  // quarters and is rendered at 13.0.
  const auto quarters = static_cast<std::uint32_t>(std::lround(std::max(pixel_size, 0.0f) * 4.0f));
  const Key key{face.serial(), glyph, quarters};
  if (const auto found = entries_.find(key); found != entries_.end()) return &found->second;
  if (overflowed_) return nullptr;  // no more room this frame
  const GlyphBitmap bitmap = face.render(glyph, static_cast<float>(quarters) / 4.0f);
  AtlasGlyph entry;
  if (bitmap.width > 0 && bitmap.height > 0) {
    const auto region = atlas_.allocate(bitmap.width, bitmap.height);
    if (!region) {
      // The atlas is not reset here, because glyphs already found this frame still point into it.
      // Glyphs already cached can still be found.
      overflowed_ = true;
      return nullptr;
    }
    atlas_.write(*region, bitmap.coverage.data(), bitmap.width);
    const auto w = static_cast<float>(atlas_.width());
    const auto h = static_cast<float>(atlas_.height());
    entry.u0 = static_cast<float>(region->x) / w;
    entry.v0 = static_cast<float>(region->y) / h;
    entry.u1 = static_cast<float>(region->x + region->width) / w;
    entry.v1 = static_cast<float>(region->y + region->height) / h;
    entry.left = static_cast<float>(bitmap.left);
    entry.top = static_cast<float>(bitmap.top);
    entry.width = static_cast<float>(bitmap.width);
    entry.height = static_cast<float>(bitmap.height);
  }
  // A glyph without ink, such as a space, is stored with an empty entry, so it is not rendered
  // again. The pointer refers to the cache's own entry and ends when the entries are cleared.
  return &entries_.emplace(key, entry).first->second;
}

// Call this between frames, before the first find: after an overflow it invalidates the entries
// and texture coordinates given out before. At kMaxSize the atlas is emptied without growing.
void GlyphCache::begin_frame() {
  if (!overflowed_) return;
  overflowed_ = false;
  // Texture coordinates change with the size, so every image is made again.
  const int size = std::min(atlas_.width() * 2, kMaxSize);
  atlas_.reset(size, size);
  entries_.clear();
}

// Keeps the current atlas size, unlike the growth in begin_frame.
void GlyphCache::clear() {
  atlas_.reset(atlas_.width(), atlas_.height());
  entries_.clear();
  overflowed_ = false;
}

}  // namespace tolvane::ui
