#pragma once
// Shaped text for the whole window: FreeType faces read from bytes and set to their variation
// coordinates, HarfBuzz shaping per run, per-character fallback along the family's list and letter
// spacing per cluster. Layout never touches the GPU; glyph images come from the GlyphCache.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bidi/bidi_layout.h"
#include "bidi/text_engine_seam.h"
#include "ui/text/font_families.h"

namespace tolvane::ui {

enum class CjkFontNeed : std::uint8_t;  // ui/i18n/translation_catalog.h

class FontFace;
class GlyphCache;
struct AtlasGlyph;

struct ShapedGlyph {
  std::uint32_t face = 0;     // index into ShapedBlock::faces
  std::uint32_t glyph = 0;    // glyph id within that face
  std::uint32_t cluster = 0;  // byte offset in the block's text of the character(s) it shows
  float x = 0.0f;             // pen position from the block's left edge, points
  float baseline = 0.0f;      // baseline from the block's top, points
  float size = 0.0f;          // the face's size in points (font size times its scale)
};

// A laid-out text: glyphs in visual order, left to right, line by line.
struct ShapedBlock final : bidi::TextBlock {
  // The family's faces; null for a face loaded on need that was not needed (or not found) by the
  // time the block was shaped: no glyph refers to it.
  std::vector<std::shared_ptr<const FontFace>> faces;
  std::vector<std::string> face_names;  // the font names of `faces`
  std::vector<ShapedGlyph> glyphs;
  // A box from the block's top-left corner, points, that holds the ink of every glyph: their pen
  // positions and baselines widened by twice the largest glyph size. A painter that finds it
  // outside its clip skips the block without looking up a single glyph image.
  float reach_left = 0.0f;
  float reach_top = 0.0f;
  float reach_right = 0.0f;
  float reach_bottom = 0.0f;

  // The glyph images last painted, kept while the glyph cache that holds them is unchanged, so
  // that repainting skips the cache lookups. Filled by the painter.
  struct PaintedImages {
    // One glyph that shows ink: its place in the block and its image in the atlas.
    struct Quad {
      float x = 0.0f;  // the glyph's pen position and baseline, points
      float baseline = 0.0f;
      float left = 0.0f;  // the image's offsets from pen and baseline, pixels
      float top = 0.0f;
      float width = 0.0f;  // the image's size, points
      float height = 0.0f;
      float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
      std::uint32_t glyph = 0;  // index into glyphs
    };
    std::uint64_t cache_generation = 0;  // 0: none yet
    float pixels_per_point = 0.0f;
    std::vector<Quad> quads;  // in glyph order
    // The box the quads cover, from the block's top-left corner, points (before pixel snapping).
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
  };
  mutable PaintedImages painted;
};

class TextEngine;

// A text that its caller keeps from frame to frame, as a label drawn in every frame is: laid out
// once through the engine, then painted (DrawListTextPainter::paint) from its glyphs' quads kept
// side by side, without looking the text up again.
class TextHandle {
 public:
  // Texts up to this many bytes are laid out whole in the call that asks for them; a longer one
  // (a release note from outside) a part a frame, within the engine's allowance for long texts.
  static constexpr std::size_t kWholeLayoutBytes = 2048;

  // The layout of `text`, as TextEngine::layout_paragraphs gives it; laid out again only when the
  // text, direction, font or wrap width differ from the last call, or the engine's fonts changed.
  // A text longer than kWholeLayoutBytes may come out in part: its first lines, final as they
  // are, while pending(); each later call goes on with it until it is whole.
  const bidi::BidiLayout& update(TextEngine& engine, std::string_view text, bool base_rtl, const bidi::FontId& font,
                                 float wrap_width);
  // Whether the layout holds only the text's first lines so far: width() is then the widest of
  // them and height() an estimate for the whole text, from the height of the bytes laid out.
  bool pending() const { return pending_ != nullptr; }
  // `text` as the one block TextEngine::layout gives (breaking only at LF, with `letter_spacing`),
  // held as a one-line layout that paints the block at the top-left of its rectangle; laid out
  // again only when the text, font or spacing differ from the last call, or the fonts changed.
  const bidi::BidiLayout& update_block(TextEngine& engine, std::string_view text, const bidi::FontId& font,
                                       float letter_spacing);
  // Null before the first update.
  const bidi::BidiLayout* layout() const { return layout_.get(); }
  // The text's extent, points: the paragraphs' widest line and their height, or the block's size.
  float width() const { return width_; }
  float height() const { return height_; }
  // How many times an update laid its text out (found it differing from the last).
  std::uint64_t layouts() const { return layouts_; }

  // The layout's glyph quads as last painted, kept while the layout, the glyph cache and the
  // scale are unchanged. Filled by the painter.
  struct Painted {
    // The quads of one block: where the block sits in its line, and its quads in `quads`.
    struct Run {
      const ShapedBlock* block = nullptr;
      float x = 0.0f;  // from the line's left edge, points
      float block_height = 0.0f;
      float left = 0.0f;  // the box of its quads from the block's top-left corner (PaintedImages')
      float top = 0.0f;
      float right = 0.0f;
      float bottom = 0.0f;
      std::uint32_t begin = 0;
      std::uint32_t end = 0;
    };
    struct Line {
      float width = 0.0f;
      float height = 0.0f;
      std::uint32_t first_run = 0;
      std::uint32_t end_run = 0;
    };
    const bidi::BidiLayout* layout = nullptr;
    std::uint64_t cache_generation = 0;  // 0: none yet, or a glyph had no room
    float pixels_per_point = 0.0f;
    std::vector<Line> lines;
    std::vector<Run> runs;
    std::vector<ShapedBlock::PaintedImages::Quad> quads;
  };
  mutable Painted painted;

 private:
  // Whether the last update asked for the same layout; sizes compare by their bits.
  bool holds(const TextEngine& engine, std::string_view text, int kind, const bidi::FontId& font, float extra) const;
  void remember(const TextEngine& engine, std::string_view text, int kind, const bidi::FontId& font, float extra);

  std::string text_;
  std::string family_;
  float size_ = 0.0f;
  float extra_ = 0.0f;  // the wrap width of paragraphs, the letter spacing of a block
  int kind_ = 0;        // 0: none yet, 1: paragraphs left to right, 2: right to left, 3: one block
  float width_ = 0.0f;
  float height_ = 0.0f;
  std::uint64_t fonts_generation_ = 0;
  std::uint64_t layouts_ = 0;
  std::shared_ptr<const bidi::BidiLayout> layout_;  // while pending, the layouter's lines so far
  std::shared_ptr<bidi::ParagraphLayouter> pending_;

  // Lays out the next part of a pending text, if the frame's allowance has room.
  void go_on(TextEngine& engine);
};

class TextEngine final : public bidi::TextMeasurer {
 public:
  explicit TextEngine(FontDefinitions definitions = default_font_definitions());
  ~TextEngine() override;
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  // Replaces the fonts and families as a whole; laid-out blocks made before stay valid.
  void set_font_definitions(FontDefinitions definitions);
  const FontDefinitions& font_definitions() const;

  // No extra letter spacing.
  bidi::TextBlockRef layout_section(std::string_view text, const bidi::FontId& font) override;
  // The bytes of every text shaped anew (not found laid out) since the engine was made.
  std::optional<std::uint64_t> shaped_bytes() const override;
  // A run (one line) laid out a part at a time, into the block layout_section gives it, kept as
  // that block once whole; one laid out already is whole at once.
  std::unique_ptr<bidi::SectionInPart> begin_section(std::string_view text, const bidi::FontId& font) override;
  bidi::SectionPart continue_section(bidi::SectionInPart& section, std::size_t units) override;

  // `text` in `font` (an unknown family is the proportional one), breaking only at LF. Runs of
  // Arabic letters come out right to left and joined; everything else left to right in logical
  // order. `letter_spacing` points follow every cluster of a left-to-right run. Repeated calls
  // with the same arguments return the same block until it goes unused for a while (or very
  // many others push it out).
  std::shared_ptr<const ShapedBlock> layout(std::string_view text, const bidi::FontId& font,
                                            float letter_spacing = 0.0f);

  // bidi::layout_bidi_paragraphs of `text` through this engine. Repeated calls with the same
  // arguments return the same layout until it goes unused for a while (or very many others push
  // it out), so that an unchanged label is not split, shaped or laid out again.
  std::shared_ptr<const bidi::BidiLayout> layout_paragraphs(std::string_view text, bool base_rtl,
                                                            const bidi::FontId& font, float wrap_width);

  // Units of paragraph layout (bidi::ParagraphLayouter) that the long texts of one frame may
  // spend between them, one piece of work more at most: about a quarter of a frame's time here.
  static constexpr std::size_t kLayoutUnitsPerFrame = 8192;

  // One step of `layouter` within what this frame's allowance for long texts has left; false when
  // nothing was left (the next frame goes on).
  bool advance_paragraphs(bidi::ParagraphLayouter& layouter);

  // The layout layout_paragraphs keeps for these arguments; none when it holds none.
  std::shared_ptr<const bidi::BidiLayout> find_paragraphs(std::string_view text, bool base_rtl,
                                                          const bidi::FontId& font, float wrap_width);
  // The layouter of these arguments' paragraphs, a part at a time: as far as it got when last
  // asked for, or new. Kept by the engine, so that a long text shown at two wrap widths in turn
  // (a scroll bar that comes and goes) gets on with both instead of starting again.
  std::shared_ptr<bidi::ParagraphLayouter> paragraphs_in_part(std::string_view text, bool base_rtl,
                                                              const bidi::FontId& font, float wrap_width);
  // Keeps the lines of `layouter` (of these arguments, done) as layout_paragraphs' layout for
  // them, and returns that layout.
  std::shared_ptr<const bidi::BidiLayout> keep_paragraphs(std::string_view text, bool base_rtl,
                                                          const bidi::FontId& font, float wrap_width,
                                                          const bidi::ParagraphLayouter& layouter);

  // Called once per frame before any text: forgets layouts unused for a few seconds, renews the
  // frame's allowance for long texts and lets the glyph cache grow or start again when it ran out
  // of room.
  void begin_frame();

  // Screen pixels per point: glyphs are rasterised at their size times this.
  void set_pixels_per_point(float pixels_per_point);
  float pixels_per_point() const;

  GlyphCache& glyphs();

  // Counts the changes of font definitions; never 0.
  std::uint64_t fonts_generation() const;

  // The CJK face wanted by text laid out since the last call that no face of its family could
  // draw: Japanese when it held kana, else Chinese when it held Han; None when there was none.
  CjkFontNeed take_missing_cjk();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tolvane::ui
