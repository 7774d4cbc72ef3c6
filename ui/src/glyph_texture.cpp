/*
 * Keeps one renderer texture in step with the glyph atlas, uploading everything or just the
 * changed rows.
 */
#include "ui/glyph_texture.h"

#include <cstdint>

#include "ui/glyph_cache.h"

namespace tolvane::ui {

GlyphTexture::~GlyphTexture() {
  if (texture_ != nullptr) renderer_.release_texture(texture_);
}

void GlyphTexture::sync(GlyphAtlas& atlas) {
  // A new generation or size makes the rows already uploaded useless, so the dirty range is
  // ignored then.
  const bool whole = texture_ == nullptr || atlas.generation() != generation_ || atlas.width() != width_ ||
                     atlas.height() != height_;
  if (whole) {
    if (texture_ == nullptr) {
      texture_ = renderer_.create_texture(atlas.width(), atlas.height(), atlas.pixels().data());
    } else {
      renderer_.replace_texture(texture_, atlas.width(), atlas.height(), atlas.pixels().data());
    }
    width_ = atlas.width();
    height_ = atlas.height();
    generation_ = atlas.generation();
  } else if (atlas.dirty_top() < atlas.dirty_bottom()) {
    const int top = atlas.dirty_top();
    // Pixels take 4 bytes: row 10 of a 512 wide atlas starts at byte 20480.
    renderer_.update_rows(texture_, atlas.width(), top, atlas.dirty_bottom() - top,
                          atlas.pixels().data() + static_cast<std::size_t>(top) * atlas.width() * 4);
  }
  atlas.mark_clean();
}

}  // namespace tolvane::ui
