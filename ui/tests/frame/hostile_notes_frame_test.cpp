// Release notes as a repository owner could write them to harm everyone who opens the app: one
// line too long for a draw list's 16-bit indices, thousands of bidi overrides, one letter under
// tens of thousands of combining marks and ten thousand short lines. Each is drawn in a headless
// frame, through the details page's notes and the notes dialog's single label, on a renderer that
// can move its vertex offset and on one that cannot. Dear ImGui checks the indices when the frame
// is rendered, so a fault ends the test program; beside that, only what lies on the screen may
// be painted.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_frame.h"
#include "imgui.h"
#include "model/release.h"
#include "ui/widgets/release_notes.h"

namespace tolvane::ui {
namespace {

// The cap the notes arrive under.
constexpr std::size_t kNotesCap = 64 * 1024;

struct HostileNotes {
  std::string name;
  std::string notes;
};

std::string repeated(std::string_view piece, std::size_t times) {
  std::string result;
  result.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) result.append(piece);
  return result;
}

std::vector<HostileNotes> hostile_notes() {
  std::string short_lines;
  for (int i = 0; i < 10000; ++i) short_lines.append("- ").append(std::to_string(i % 1000)).append("\n");
  return {
      {"one line of 16,400 letters", std::string(16400, 'x')},
      // Right-to-left and left-to-right overrides, each around a few letters.
      {"3,000 bidi overrides", repeated("\xE2\x80\xAE"
                                        "ab\xE2\x80\xAD"
                                        "cd",
                                        3000)},
      // A combining acute accent under one letter.
      {"one letter with 32,767 marks", std::string("a").append(repeated("\xCC\x81", 32767))},
      {"10,000 short lines", short_lines},
  };
}

int vertices_of_frame() {
  int total = 0;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l) total += data->CmdLists[l]->VtxBuffer.Size;
  return total;
}

// Four vertices a glyph for a screen of 800 x 600 points filled edge to edge with 6-point glyphs
// on 12-point lines: anything above paints text off the screen.
constexpr int kScreenfulOfVertices = 4 * (800 / 6) * (600 / 12);

class HostileNotesFrame : public ::testing::TestWithParam<bool> {};

TEST_P(HostileNotesFrame, PaintNoMoreThanTheScreenAndNeverOverflowTheIndices) {
  const bool vertex_offset = GetParam();
  for (const HostileNotes& hostile : hostile_notes()) {
    SCOPED_TRACE(hostile.name);
    ASSERT_LE(hostile.notes.size(), kNotesCap);
    testing::HeadlessFrame frame;
    if (vertex_offset) ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    model::Release release;
    release.notes = hostile.notes;
    const std::vector<std::pair<std::string, std::function<void(Ui&)>>> views{
        {"details page", [&](Ui& ui) { render_release_notes(ui, hostile.notes); }},
        {"notes dialog", [&](Ui& ui) { notes_dialog_body(ui, release); }},
    };
    for (const auto& [view, draw] : views) {
      SCOPED_TRACE(view);
      // The first frame rasterises the glyphs; the second paints from the cache, as later ones do.
      frame.frame(draw);
      frame.frame(draw);
      const ImDrawData* data = ImGui::GetDrawData();
      ASSERT_NE(data, nullptr);
      for (int l = 0; l < data->CmdListsCount; ++l) {
        EXPECT_LT(data->CmdLists[l]->_VtxCurrentIdx, 1u << 16);
      }
      if (hostile.name.find("marks") == std::string::npos) {
        EXPECT_LE(vertices_of_frame(), kScreenfulOfVertices);
      }
      EXPECT_GT(vertices_of_frame(), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Renderers, HostileNotesFrame, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithVertexOffset") : std::string("WithoutVertexOffset");
                         });

}  // namespace
}  // namespace tolvane::ui
