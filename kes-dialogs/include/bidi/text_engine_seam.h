#pragma once
// The seam between bidirectional layout and the text engine that measures and draws text.
// Layout code asks a TextMeasurer for text blocks and hands placed blocks to a TextPainter;
// the engine behind both (shaping, glyph cache, draw lists) lives with the UI.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::bidi {

// A font as the UI names it: size in points and family ("medium", "mono-bold", ...).
struct FontId {
  float size = 0.0f;
  std::string family;
};

// One text laid out by the engine as a single section: left aligned, unbounded width, breaking
// only at newlines, in the placeholder colour that painting replaces. Engines derive from it to
// keep their glyph data with the block.
struct TextBlock {
  virtual ~TextBlock() = default;
  std::string text;    // the text as handed to the engine
  float width = 0.0f;  // right minus left of the block's rectangle
  float height = 0.0f;
};

using TextBlockRef = std::shared_ptr<const TextBlock>;

// A section being laid out a part at a time; only the measurer that began it reads it.
struct SectionInPart {
  virtual ~SectionInPart() = default;
};

// One part of a section in part: the block once the section is whole (else null), and the units
// the part cost (bytes shaped anew, and a unit for every eight bytes only decoded).
struct SectionPart {
  TextBlockRef block;
  std::size_t units = 0;
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Lays `text` out in `font`. A run of Arabic letters must come out right to left (shaped),
  // everything else left to right in the order given.
  virtual TextBlockRef layout_section(std::string_view text, const FontId& font) = 0;
  // How many bytes of text this measurer has shaped since it was made, when it counts them: a
  // measurer that keeps laid-out blocks counts only those it lays out anew. None: every call
  // counts its text's bytes.
  virtual std::optional<std::uint64_t> shaped_bytes() const { return std::nullopt; }
  // Starts laying `text` out as layout_section does, a part at a time through continue_section,
  // for a run too long to shape in one step (a word of thousands of letters from outside). None,
  // the default: this measurer lays every section out whole.
  virtual std::unique_ptr<SectionInPart> begin_section(std::string_view text, const FontId& font);
  // Lays out the next part of `section`, one this measurer began, spending about `units` (at
  // least a small part, so that every call gets on); its block, once whole, is the one
  // layout_section gives.
  virtual SectionPart continue_section(SectionInPart& section, std::size_t units);
};

// Colours are 32-bit RGBA with premultiplied alpha.
using Colour = std::uint32_t;

struct Rect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

class TextPainter {
 public:
  virtual ~TextPainter() = default;
  // Paints `block` with its top-left corner at (x, y), in `colour` instead of the placeholder.
  virtual void paint_text_block(float x, float y, const TextBlock& block, Colour colour) = 0;
};

}  // namespace tolvane::bidi
