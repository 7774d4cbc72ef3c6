/*
 * Opens a registered font in FreeType and HarfBuzz and renders its glyphs to coverage images.
 * FontFace::open applies the same variation coordinates to both libraries, so that measured and
 * drawn shapes agree, and derives the vertical metrics as fractions of the em. The face holds
 * shared references to the FreeType library and to the font record, because both libraries read
 * the font's bytes in place. render then works on the FreeType face and remembers the size last
 * set on it.
 */
#include "font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include <hb-ot.h>
#include <hb.h>

#include <atomic>
#include <cmath>
#include <cstring>

#include "ui/text/font_families.h"

namespace tolvane::ui {
namespace {

// Starts at 1, so 0, the field's default, is never the serial of an opened face. Glyph cache keys
// rely on serials not being reused.
std::atomic<std::uint64_t> next_serial{1};

// Packs the first letter into the highest byte, as both libraries expect: "wght" becomes
// 0x77676874. The cast to unsigned char keeps a negative char from spreading its sign over the
// other bytes.
std::uint32_t tag_value(const std::array<char, 4>& tag) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(tag[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(tag[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(tag[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(tag[3]));
}

bool usable_tag(const std::array<char, 4>& tag) {
  return valid_variation_tag(std::string_view(tag.data(), tag.size()));
}

// FreeType takes every axis at once: the face's defaults with the wanted axes replaced.
void set_freetype_variations(FT_Library library, FT_Face face, const std::vector<VariationCoordinate>& variations) {
  if (variations.empty() || !FT_HAS_MULTIPLE_MASTERS(face)) return;
  FT_MM_Var* mm = nullptr;
  if (FT_Get_MM_Var(face, &mm) != 0 || mm == nullptr) return;
  std::vector<FT_Fixed> coords(mm->num_axis);
  bool changed = false;
  for (FT_UInt i = 0; i < mm->num_axis; ++i) {
    coords[i] = mm->axis[i].def;
    for (const VariationCoordinate& v : variations) {
      if (usable_tag(v.tag) && tag_value(v.tag) == mm->axis[i].tag) {
        // Axis limits are 16.16 fixed point, so dividing by 65536 gives plain units. On an axis
        // from 100 to 900 a wanted 1200 is clamped to 900 and stored as 58982400.
        const double clamped = std::fmin(std::fmax(static_cast<double>(v.value), mm->axis[i].minimum / 65536.0),
                                         mm->axis[i].maximum / 65536.0);
        coords[i] = static_cast<FT_Fixed>(std::lround(clamped * 65536.0));
        changed = true;
      }
    }
  }
  if (changed) FT_Set_Var_Design_Coordinates(face, mm->num_axis, coords.data());
  FT_Done_MM_Var(library, mm);
}

}  // namespace

FreeTypeLibrary open_freetype() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  // The deleter runs when the last holder lets go. Each FontFace holds a reference, so the library
  // outlives the faces opened from it.
  return FreeTypeLibrary(library, [](FT_Library l) { FT_Done_FreeType(l); });
}

std::shared_ptr<FontFace> FontFace::open(const FreeTypeLibrary& library, SharedRegisteredFont font) {
  if (!library || !font) return nullptr;
  const auto bytes = font->bytes.view();
  if (bytes.empty()) return nullptr;
  std::shared_ptr<FontFace> face(new FontFace());
  face->library_ = library;
  face->font_ = font;
  face->serial_ = next_serial.fetch_add(1);
  if (FT_New_Memory_Face(library.get(), reinterpret_cast<const FT_Byte*>(bytes.data()),
                         static_cast<FT_Long>(bytes.size()), static_cast<FT_Long>(font->face_index),
                         &face->ft_face_) != 0) {
    // Keeps the destructor from releasing a face that was never opened.
    face->ft_face_ = nullptr;
    return nullptr;
  }
  // Fonts with bitmaps only are refused, since render relies on outlines. Returning here lets the
  // destructor release the FreeType face.
  if (!FT_IS_SCALABLE(face->ft_face_)) return nullptr;
  set_freetype_variations(library.get(), face->ft_face_, font->variations);

  // The blob borrows the bytes: the face keeps the record (and so the bytes) alive.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hb_face = hb_face_create(blob, font->face_index);
  // HarfBuzz counts references: the face keeps the blob and the font keeps the face, so only the
  // local references are dropped.
  hb_blob_destroy(blob);
  face->hb_font_ = hb_font_create(hb_face);
  face->units_per_em_ = static_cast<float>(hb_face_get_upem(hb_face));
  hb_face_destroy(hb_face);
  const int upem = static_cast<int>(face->units_per_em_);
  // With the scale equal to the units per em, HarfBuzz's positions come out in font units.
  hb_font_set_scale(face->hb_font_, upem, upem);
  std::vector<hb_variation_t> variations;
  for (const VariationCoordinate& v : font->variations) {
    if (usable_tag(v.tag)) variations.push_back({tag_value(v.tag), v.value});
  }
  // HarfBuzz passes over axes the face lacks by itself.
  if (!variations.empty())
    hb_font_set_variations(face->hb_font_, variations.data(), static_cast<unsigned>(variations.size()));

  hb_font_extents_t extents{};
  hb_font_get_h_extents(face->hb_font_, &extents);
  // The descender is negative below the baseline, so subtracting it adds its depth. Ascender 950,
  // descender -250, gap 0 and 1000 units per em give an ascent of 0.95 and a line height of 1.2.
  face->ascent_ = static_cast<float>(extents.ascender) / face->units_per_em_;
  face->line_height_ =
      static_cast<float>(extents.ascender - extents.descender + extents.line_gap) / face->units_per_em_;
  // Keeps lines from collapsing when the font carries no usable metrics.
  if (face->line_height_ <= 0.0f) {
    face->ascent_ = 0.8f;
    face->line_height_ = 1.2f;
  }
  return face;
}

FontFace::~FontFace() {
  if (hb_font_ != nullptr) hb_font_destroy(hb_font_);
  if (ft_face_ != nullptr) FT_Done_Face(ft_face_);
}

bool FontFace::has_character(char32_t c) const {
  hb_codepoint_t glyph = 0;
  // Glyph 0 is the missing-glyph box, so a character mapped to it counts as absent.
  return hb_font_get_nominal_glyph(hb_font_, c, &glyph) != 0 && glyph != 0;
}

// Const to callers, yet it changes the FreeType face's size and its single glyph slot. Calls on
// one FontFace must therefore not overlap.
GlyphBitmap FontFace::render(std::uint32_t glyph, float pixel_size) const {
  GlyphBitmap bitmap;
  if (pixel_size <= 0.0f) return bitmap;
  if (pixel_size != current_pixel_size_) {
    // FreeType takes sizes in 1/64 of a point, and at 72 dpi a point is a pixel: 14.5 pixels
    // become 928.
    if (FT_Set_Char_Size(ft_face_, 0, static_cast<FT_F26Dot6>(std::lround(pixel_size * 64.0f)), 72, 72) != 0) {
      return bitmap;
    }
    current_pixel_size_ = pixel_size;
  }
  // Light hinting keeps HarfBuzz's unhinted advances and FreeType's outlines in step.
  if (FT_Load_Glyph(ft_face_, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return bitmap;
  if (FT_Render_Glyph(ft_face_->glyph, FT_RENDER_MODE_NORMAL) != 0) return bitmap;
  const FT_Bitmap& source = ft_face_->glyph->bitmap;
  if (source.pixel_mode != FT_PIXEL_MODE_GRAY || source.width == 0 || source.rows == 0) return bitmap;
  bitmap.width = static_cast<int>(source.width);
  bitmap.height = static_cast<int>(source.rows);
  bitmap.left = ft_face_->glyph->bitmap_left;
  bitmap.top = ft_face_->glyph->bitmap_top;
  bitmap.coverage.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height);
  for (int row = 0; row < bitmap.height; ++row) {
    // FreeType's rows may be padded to a pitch wider than the image; the copy packs them tightly.
    std::memcpy(bitmap.coverage.data() + static_cast<std::size_t>(row) * bitmap.width,
                source.buffer + static_cast<std::ptrdiff_t>(row) * source.pitch, bitmap.width);
  }
  return bitmap;
}

}  // namespace tolvane::ui
