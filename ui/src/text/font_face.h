#pragma once
// One registered font opened twice over the same bytes: as a HarfBuzz font for shaping and
// coverage, and as a FreeType face for rasterising, both set to the font's variation coordinates.

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/text/registered_font.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;

namespace tolvane::ui {

using FreeTypeLibrary = std::shared_ptr<FT_LibraryRec_>;

// A FreeType library of its own; null when FreeType cannot start.
FreeTypeLibrary open_freetype();

// A glyph's coverage image as FreeType renders it.
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;                        // pixels from the pen position to the left edge
  int top = 0;                         // pixels from the baseline up to the top edge
  std::vector<std::uint8_t> coverage;  // width x height bytes, top row first
};

class FontFace {
 public:
  // Null when the bytes hold no face at the index.
  static std::shared_ptr<FontFace> open(const FreeTypeLibrary& library, SharedRegisteredFont font);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  bool has_character(char32_t c) const;
  hb_font_t* shaper() const { return hb_font_; }  // scaled to font units
  float units_per_em() const { return units_per_em_; }
  float ascent() const { return ascent_; }            // fractions of the em
  float line_height() const { return line_height_; }  // ascent + descent + line gap
  const RegisteredFont& font() const { return *font_; }
  std::uint64_t serial() const { return serial_; }  // unique for the life of the process

  // Renders at `pixel_size` pixels per em; an empty bitmap for a glyph without ink or on failure.
  GlyphBitmap render(std::uint32_t glyph, float pixel_size) const;

 private:
  FontFace() = default;
  FreeTypeLibrary library_;
  SharedRegisteredFont font_;
  FT_FaceRec_* ft_face_ = nullptr;
  hb_font_t* hb_font_ = nullptr;
  float units_per_em_ = 1000.0f;
  float ascent_ = 0.0f;
  float line_height_ = 0.0f;
  std::uint64_t serial_ = 0;
  mutable float current_pixel_size_ = 0.0f;
};

}  // namespace tolvane::ui
