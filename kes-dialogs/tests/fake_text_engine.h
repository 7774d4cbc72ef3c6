#pragma once
// A text engine with fixed advances, for layout tests without a window: a space is 3 points
// wide (unless given), a character of the Arabic ranges 8, any other character 6; a block is 12 points high,
// 15 when it holds an Arabic-range character.

#include <memory>
#include <string>
#include <vector>

#include "bidi/bidi.h"
#include "bidi/text_engine_seam.h"

namespace tolvane::bidi::testing {

class FakeMeasurer : public TextMeasurer {
 public:
  explicit FakeMeasurer(float space_advance = 3.0f) : space_advance_(space_advance) {}

  TextBlockRef layout_section(std::string_view text, const FontId& font) override {
    fonts.push_back(font);
    auto block = std::make_shared<TextBlock>();
    block->text = std::string(text);
    block->height = 12.0f;
    const std::u32string chars = decode(text);
    for (const char32_t c : chars) {
      block->width += c == U' ' ? space_advance_ : in_arabic_ranges(c) ? 8.0f : 6.0f;
      if (in_arabic_ranges(c)) block->height = 15.0f;
    }
    return block;
  }

  std::vector<FontId> fonts;  // the font of every call, in order

 private:
  float space_advance_;

  static std::u32string decode(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
      const auto byte = static_cast<unsigned char>(text[i]);
      const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      char32_t c = length == 1 ? byte : byte & (0x3F >> (length - 1));
      for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      }
      out.push_back(c);
      i += length;
    }
    return out;
  }
};

struct PaintedBlock {
  float x;
  float y;
  std::string text;
  Colour colour;
};

class RecordingPainter : public TextPainter {
 public:
  void paint_text_block(float x, float y, const TextBlock& block, Colour colour) override {
    painted.push_back({x, y, block.text, colour});
  }
  std::vector<PaintedBlock> painted;
};

}  // namespace tolvane::bidi::testing
