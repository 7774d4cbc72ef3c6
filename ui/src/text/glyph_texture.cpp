/*
 * Keeps one renderer texture in step with the glyph atlas: sync() sends the whole image or just
 * the rows marked dirty, then marks the atlas clean.
 */
#include "ui/text/glyph_texture.h"

#include <cstdint>
#include <vector>

#include "ui/text/glyph_cache.h"

namespace tolvane::ui {

GlyphTexture::~GlyphTexture() {
  if (texture_ != nullptr) renderer_.release_texture(texture_);
}

void GlyphTexture::sync(GlyphAtlas& atlas) {
  // Dirty rows are enough only while the texture already holds this generation at this size; a
  // missing texture, a new generation or a resize sends every row.
  const bool whole =
      texture_ == nullptr || atlas.generation() != generation_ || atlas.width() != width_ || atlas.height() != height_;
  // The atlas keeps one byte per pixel; the RGBA rows the texture takes exist only while they are sent.
  std::vector<std::uint8_t> rgba;
  if (whole) {
    atlas.rgba_rows(0, atlas.height(), rgba);
    if (texture_ == nullptr) {
      texture_ = renderer_.create_texture(atlas.width(), atlas.height(), rgba.data());
    } else {
      renderer_.replace_texture(texture_, atlas.width(), atlas.height(), rgba.data());
    }
    width_ = atlas.width();
    height_ = atlas.height();
    generation_ = atlas.generation();
  } else if (atlas.dirty_top() < atlas.dirty_bottom()) {
    const int top = atlas.dirty_top();
    atlas.rgba_rows(top, atlas.dirty_bottom() - top, rgba);
    renderer_.update_rows(texture_, atlas.width(), top, atlas.dirty_bottom() - top, rgba.data());
  }
  atlas.mark_clean();
}

}  // namespace tolvane::ui
