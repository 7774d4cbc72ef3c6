// The painter against Dear ImGui draw lists in a headless context: texts too long for 16-bit
// indices, text off the clip, and labels painted through a kept handle against the same labels
// painted block by block.

#include "ui/toolkit/text_painter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bidi/bidi_layout.h"
#include "imgui.h"
#include "system_font_files.h"
#include "ui/text/glyph_cache.h"
#include "ui/text/install_fonts.h"
#include "ui/text/text_engine.h"

namespace tolvane::ui {
namespace {

// Drives the painter against real draw lists and judges it by the vertices that land in their
// buffers or the glyphs it records. The tests that paint open a frame through PainterContext, lay
// text out with a TextEngine, paint it into the context's background list and end with render().
// Where two ways of painting are compared, both append to the same list, and the stretch each one
// added is cut out and matched vertex by vertex. The last two tests open no context, because they
// only watch when a TextHandle makes a new layout.
const bidi::FontId kFont{14.0f, "proportional"};

// A Dear ImGui context in the middle of a frame, with no window and no GPU.
class PainterContext {
 public:
  // CreateContext leaves an already current context current, so a second PainterContext alive at
  // the same time would set up and draw into the first one. Keep one at a time, as the loop over
  // vertex_offset does by scoping it to the body.
  explicit PainterContext(bool vertex_offset) : context_(ImGui::CreateContext()) {
    ImGuiIO& io = ImGui::GetIO();
    // Without a file name Dear ImGui neither reads nor writes window settings, so no run depends
    // on an earlier one.
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800.0f, 600.0f);
    io.DeltaTime = 1.0f / 60.0f;
    // This has to come before NewFrame(), which passes the flag on to the draw lists; set later,
    // it would not reach this frame.
    if (vertex_offset) io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Asking for the pixels builds the font atlas, which NewFrame() requires. The pixels
    // themselves are not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ImGui::NewFrame();
  }
  ~PainterContext() { ImGui::DestroyContext(context_); }
  // A copy would destroy the same context a second time.
  PainterContext(const PainterContext&) = delete;
  PainterContext& operator=(const PainterContext&) = delete;

  // The background list starts with a clip covering the whole 800 by 600 display, which is the
  // clip the test of off-screen text relies on.
  ImDrawList& list() { return *ImGui::GetBackgroundDrawList(); }
  // Ends the frame: Dear ImGui checks each list's indices here.
  void render() { ImGui::Render(); }

 private:
  ImGuiContext* context_;
};

// Every index of every command of `list` names a vertex of that command's stretch of the buffer.
void expect_indices_address_vertices(const ImDrawList& list) {
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
      // Indices count from their command's VtxOffset, not from the start of the buffer, so the
      // offset is added before comparing.
      ASSERT_LT(cmd.VtxOffset + list.IdxBuffer[static_cast<int>(i)], static_cast<unsigned>(list.VtxBuffer.Size));
    }
  }
  // An index that wrapped round would still name some vertex and pass the loop above. This counter
  // is wider than 16 bits and goes on growing, so it shows when a stretch has outrun the index
  // type.
  EXPECT_LT(list._VtxCurrentIdx, 1u << 16);
}

TEST(TextPainter, ALineBeyondTheIndexTypeGoesInPiecesOrStopsWhereTheRendererCannot) {
  // 20,000 letters on one line: 80,000 vertices, more than 16-bit indices address.
  const std::string line(20000, 'l');
  for (const bool vertex_offset : {true, false}) {
    SCOPED_TRACE(vertex_offset ? "with vertex offsets" : "without vertex offsets");
    PainterContext context(vertex_offset);
    TextEngine engine;
    const auto block = engine.layout(line, kFont);
    DrawListTextPainter painter(context.list(), engine, ImTextureID{});
    std::vector<PaintedGlyph> painted;
    painter.record_into(&painted);
    // Taken before painting, since each glyph moves the counter on by four vertices. On a list
    // still at 0 this is 65535 / 4 = 16383 glyphs, or 65,532 vertices, well short of the 20,000
    // letters.
    const std::size_t room = (65535u - context.list()._VtxCurrentIdx) / 4;
    // The clip reaches as far as the line does, so that nothing of it is culled.
    context.list().PushClipRect(ImVec2(-10.0f, -100.0f), ImVec2(block->width + 10.0f, 100.0f));
    painter.paint_text_block(0.0f, 0.0f, *block, 0xFFFFFFFFu);
    context.list().PopClipRect();
    expect_indices_address_vertices(context.list());
    if (vertex_offset) {
      EXPECT_EQ(painted.size(), line.size());
    } else {
      // As many as one command addresses; the rest would wrap round onto the first vertices.
      EXPECT_EQ(painted.size(), room);
    }
    context.render();
  }
}

TEST(TextPainter, TextOffTheClipPaintsNothingAndRasterisesNothing) {
  PainterContext context(true);
  TextEngine engine;
  const auto block = engine.layout("Off the screen", kFont);
  DrawListTextPainter painter(context.list(), engine, ImTextureID{});
  std::vector<PaintedGlyph> painted;
  painter.record_into(&painted);
  const int vertices = context.list().VtxBuffer.Size;
  // Above, below, left of and right of the display, in that order, so each side of the clip is
  // tried by itself.
  for (const ImVec2 at : {ImVec2(0.0f, -200.0f), ImVec2(0.0f, 900.0f), ImVec2(-600.0f, 10.0f), ImVec2(900.0f, 10.0f)}) {
    painter.paint_text_block(at.x, at.y, *block, 0xFFFFFFFFu);
  }
  EXPECT_TRUE(painted.empty());
  EXPECT_EQ(context.list().VtxBuffer.Size, vertices);
  // The cache is still empty, so culling happens before a glyph is rasterised. This has to be
  // checked before the paint below, which does show glyphs.
  EXPECT_EQ(engine.glyphs().size(), 0u);
  // Half across the left edge: only the glyphs that reach into the clip.
  painter.paint_text_block(-block->width / 2.0f, 10.0f, *block, 0xFFFFFFFFu);
  EXPECT_FALSE(painted.empty());
  EXPECT_LT(painted.size(), 13u);
  // The clip's left edge is at x = 0. A glyph cut by that edge still counts, as its right side
  // lies beyond it.
  for (const PaintedGlyph& glyph : painted) EXPECT_GT(glyph.max.x, 0.0f);
  context.render();
}

// One label as both ways of painting receive it. The text, direction and wrap width go into the
// layout, while the alignment is passed only when painting.
struct Label {
  std::string text;
  bool rtl;
  bidi::BidiAlign align;
  float wrap_width;
};

// Returns a copy of the vertices from `first` on, where `first` is the buffer's size noted before
// a paint. It must be a copy, because the next paint may grow the buffer and move its storage. If
// nothing was painted the result is empty.
std::vector<ImDrawVert> vertices_since(const ImDrawList& list, int first) {
  return std::vector<ImDrawVert>(list.VtxBuffer.begin() + first, list.VtxBuffer.end());
}

TEST(TextPainter, AKeptHandlePaintsWhatTheBlocksPaintOneByOne) {
  const auto arabic = testing::noto_arabic();
  PainterContext context(true);
  TextEngine engine;
  install_fonts(engine, nullptr, arabic);
  // A fractional scale together with fractional positions keeps text off whole pixels: 30.3 points
  // become 37.875 pixels. Any rounding then has to come out alike in both ways of painting.
  engine.set_pixels_per_point(1.25f);
  const std::vector<Label> labels{
      {"Install updates", false, bidi::BidiAlign::Left, 400.0f},
      {"Version 2.4.1 (\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7) now", false, bidi::BidiAlign::Center, 400.0f},
      {"\xd8\xaa\xd8\xad\xd9\x85\xd9\x8a\xd9\x84 \xd9\x85\xd8\xac\xd8\xa7\xd9\x86\xd9\x8a Photo 3", true,
       bidi::BidiAlign::Right, 400.0f},
      {"A paragraph long enough to wrap onto several lines\nand a second paragraph", false, bidi::BidiAlign::Right,
       90.0f},
      {"", false, bidi::BidiAlign::Left, 400.0f},
  };
  DrawListTextPainter painter(context.list(), engine, ImTextureID{});
  // Twice: the first paint fills the glyph cache, the second paints from what was kept.
  std::vector<TextHandle> handles(labels.size());
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < labels.size(); ++i) {
      SCOPED_TRACE(labels[i].text);
      const Label& label = labels[i];
      const auto layout = engine.layout_paragraphs(label.text, label.rtl, kFont, label.wrap_width);
      // The rectangle is 400 points wide, the same as most wrap widths. The paragraph that wraps
      // at 90 is narrower than it, so its right alignment visibly moves the lines.
      const bidi::Rect rect{30.3f, 20.0f + 40.7f * static_cast<float>(i), 430.3f, 500.0f};
      const int before = context.list().VtxBuffer.Size;
      bidi::paint_bidi_lines(*layout, painter, rect, label.align, 0xF2F1EEFFu);
      const std::vector<ImDrawVert> by_blocks = vertices_since(context.list(), before);
      const bidi::BidiLayout& kept = handles[i].update(engine, label.text, label.rtl, kFont, label.wrap_width);
      // The addresses are equal because the engine gives the handle the very layout it gave the
      // direct call, so any difference below comes from painting.
      EXPECT_EQ(&kept, layout.get());
      const int middle = context.list().VtxBuffer.Size;
      painter.paint(handles[i], rect, label.align, 0xF2F1EEFFu);
      const std::vector<ImDrawVert> by_handle = vertices_since(context.list(), middle);
      // A mismatch has to stop the test here, since the loop indexes both vectors by the size of
      // one.
      ASSERT_EQ(by_handle.size(), by_blocks.size());
      EXPECT_EQ(by_handle.empty(), label.text.empty());
      // The comparison is exact, with no tolerance: a kept paint must reproduce the same floats,
      // not merely close ones.
      for (std::size_t v = 0; v < by_handle.size(); ++v) {
        EXPECT_EQ(by_handle[v].pos.x, by_blocks[v].pos.x) << v;
        EXPECT_EQ(by_handle[v].pos.y, by_blocks[v].pos.y) << v;
        EXPECT_EQ(by_handle[v].uv.x, by_blocks[v].uv.x) << v;
        EXPECT_EQ(by_handle[v].uv.y, by_blocks[v].uv.y) << v;
        EXPECT_EQ(by_handle[v].col, by_blocks[v].col) << v;
      }
    }
  }
  context.render();
}

TEST(TextPainter, ABlockHandlePaintsWhatItsBlockPaintsAtTheRectanglesCorner) {
  const auto arabic = testing::noto_arabic();
  PainterContext context(true);
  TextEngine engine;
  install_fonts(engine, nullptr, arabic);
  struct Case {
    const char* text;
    bidi::FontId font;
    float letter_spacing;
    float ppp;
  };
  const Case cases[] = {
      {"Update all", kFont, 0.0f, 1.0f},
      {"DOWNLOADS", {11.0f, "mono"}, 1.65f, 1.25f},
      {"\xd8\xaa\xd8\xad\xd9\x85\xd9\x8a\xd9\x84", {13.5f, "medium"}, 0.0f, 2.0f},
      {"two\nlines", kFont, 0.5f, 1.0f},
  };
  DrawListTextPainter painter(context.list(), engine, ImTextureID{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The engine is shared by all cases, so each sets its own scale before its handle exists, and
    // no handle sees the scale change.
    engine.set_pixels_per_point(c.ppp);
    TextHandle handle;
    for (int pass = 0; pass < 2; ++pass) {
      const auto block = engine.layout(c.text, c.font, c.letter_spacing);
      const ImVec2 at(17.3f, 41.6f);
      const int before = context.list().VtxBuffer.Size;
      painter.paint_text_block(at.x, at.y, *block, 0xF2F1EEFFu);
      const std::vector<ImDrawVert> by_block = vertices_since(context.list(), before);
      handle.update_block(engine, c.text, c.font, c.letter_spacing);
      EXPECT_EQ(handle.width(), block->width);
      EXPECT_EQ(handle.height(), block->height);
      const int middle = context.list().VtxBuffer.Size;
      // The rectangle is exactly as large as the block, so left alignment puts the text at its
      // top-left corner, where paint_text_block was told to start.
      painter.paint(handle, {at.x, at.y, at.x + handle.width(), at.y + handle.height()}, bidi::BidiAlign::Left,
                    0xF2F1EEFFu);
      const std::vector<ImDrawVert> by_handle = vertices_since(context.list(), middle);
      ASSERT_EQ(by_handle.size(), by_block.size());
      // Two empty results would match without proving anything.
      ASSERT_FALSE(by_handle.empty());
      for (std::size_t v = 0; v < by_handle.size(); ++v) {
        EXPECT_EQ(by_handle[v].pos.x, by_block[v].pos.x) << v;
        EXPECT_EQ(by_handle[v].pos.y, by_block[v].pos.y) << v;
        EXPECT_EQ(by_handle[v].uv.x, by_block[v].uv.x) << v;
        EXPECT_EQ(by_handle[v].uv.y, by_block[v].uv.y) << v;
      }
    }
    // Both passes called update_block with the same arguments, and only the first made a layout.
    EXPECT_EQ(handle.layouts(), 1u);
  }
  context.render();
}

TEST(TextPainter, AHandleLaysOutAgainOnlyWhenWhatItShowsChanges) {
  TextEngine engine;
  TextHandle handle;
  EXPECT_EQ(handle.layout(), nullptr);
  const bidi::BidiLayout* first = &handle.update(engine, "Update", false, kFont, 200.0f);
  EXPECT_EQ(&handle.update(engine, "Update", false, kFont, 200.0f), first);
  // Each entry differs from the first call in one argument: text, direction, size, family or wrap
  // width.
  for (const auto& change : std::vector<std::function<const bidi::BidiLayout*()>>{
           [&] { return &handle.update(engine, "Updates", false, kFont, 200.0f); },
           [&] { return &handle.update(engine, "Update", true, kFont, 200.0f); },
           [&] {
             return &handle.update(engine, "Update", false, {15.0f, "proportional"}, 200.0f);
           },
           [&] {
             return &handle.update(engine, "Update", false, {14.0f, "mono"}, 200.0f);
           },
           [&] { return &handle.update(engine, "Update", false, kFont, 20.0f); },
       }) {
    const bidi::BidiLayout* changed = change();
    EXPECT_NE(changed, first);
    // Going back to the first arguments gives the next change a fresh address to differ from; the
    // one held before may no longer be the handle's.
    first = &handle.update(engine, "Update", false, kFont, 200.0f);
    EXPECT_NE(first, changed);
  }
  // New fonts: the same text is laid out in them.
  const auto old_layout = engine.layout_paragraphs("Update", false, kFont, 200.0f);
  // Setting the definitions the engine already has still counts as new fonts.
  engine.set_font_definitions(engine.font_definitions());
  EXPECT_NE(&handle.update(engine, "Update", false, kFont, 200.0f), old_layout.get());
}

TEST(TextPainter, ABlockHandleLaysOutAgainOnlyWhenItsTextFontOrSpacingChanges) {
  TextEngine engine;
  TextHandle handle;
  const auto shown = [&] { handle.update_block(engine, "Update", kFont, 0.0f); };
  shown();
  shown();
  EXPECT_EQ(handle.layouts(), 1u);
  struct Change {
    const char* what;
    std::function<void()> change;
    std::uint64_t layouts;  // made by the change and by showing "Update" again
  };
  // Most entries cost two layouts, one for the change and one for going back. New fonts cost one,
  // because setting them does not touch the handle and only the next showing lays out. Showing the
  // same text as paragraphs costs two as well, so a block and a paragraph layout do not stand in
  // for each other.
  const Change changes[] = {
      {"text", [&] { handle.update_block(engine, "Updates", kFont, 0.0f); }, 2},
      {"size",
       [&] {
         handle.update_block(engine, "Update", {15.0f, "proportional"}, 0.0f);
       },
       2},
      {"family",
       [&] {
         handle.update_block(engine, "Update", {14.0f, "mono"}, 0.0f);
       },
       2},
      {"spacing", [&] { handle.update_block(engine, "Update", kFont, 1.5f); }, 2},
      {"as paragraphs", [&] { handle.update(engine, "Update", false, kFont, 0.0f); }, 2},
      {"new fonts", [&] { engine.set_font_definitions(engine.font_definitions()); }, 1},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    // The count runs on through all changes, so each is measured from here. Ending on shown()
    // leaves the handle as the next entry expects it.
    const std::uint64_t before = handle.layouts();
    c.change();
    shown();
    EXPECT_EQ(handle.layouts(), before + c.layouts);
  }
  const auto block = engine.layout("Update", kFont, 0.0f);
  EXPECT_EQ(handle.width(), block->width);
  EXPECT_EQ(handle.height(), block->height);
}

}  // namespace
}  // namespace tolvane::ui
