// Release notes as a repository owner could write them to harm everyone who opens the app
// (hostile_notes.h). Each is drawn in a headless frame, through the details page's notes and the
// notes dialog's single label, on a renderer that can move its vertex offset and on one that
// cannot. Dear ImGui checks the indices when the frame is rendered, so a fault ends the test
// program; beside that, only what lies on the screen may be painted. Then each is shown on the
// real details page and in the real notes dialog over the library, which must paint the same
// glyphs for it.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../hostile_notes.h"
#include "../model/app_test_fixture.h"
#include "headless_frame.h"
#include "imgui.h"
#include "model/release.h"
#include "testsupport/recording_platform.h"
#include "ui/app/app_texts.h"
#include "ui/details/details_drawer.h"
#include "ui/views/dialogs/overlays.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/release_notes.h"

namespace tolvane::ui {
namespace {

using testing::hostile_notes;
using testing::HostileNotes;
using testing::kNotesCap;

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
      if (!testing::combining_flood(hostile)) {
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

// A glyph image by its place in the atlas.
using GlyphImage = std::tuple<float, float, float, float>;

// The distinct glyph images the last frame painted inside `area`: what a reader sees of a text
// whatever its wrap width, as long as the area shows some of each line's kind.
std::set<GlyphImage> glyph_images_in(const Rect& area) {
  std::set<GlyphImage> images;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const auto& v = data->CmdLists[l]->VtxBuffer;
    for (int i = 0; i + 3 < v.Size; i += 4) {
      const ImDrawVert& a = v[i];
      const ImDrawVert& c = v[i + 2];
      if (a.uv.x >= c.uv.x || a.uv.y >= c.uv.y) continue;
      const float x = (a.pos.x + c.pos.x) / 2;
      const float y = (a.pos.y + c.pos.y) / 2;
      if (x < area.left || x > area.right || y < area.top || y > area.bottom) continue;
      images.insert({a.uv.x, a.uv.y, c.uv.x, c.uv.y});
    }
  }
  return images;
}

class HostileNotesViews : public testing::AppTest {};

TEST_F(HostileNotesViews, TheDialogPaintsTheGlyphsTheDetailsPageDoes) {
  testsupport::RecordingPlatform platform;
  const PlatformHooks hooks = platform.hooks();
  const model::ProfileDetails details;
  for (const HostileNotes& hostile : hostile_notes()) {
    SCOPED_TRACE(hostile.name);
    testing::HeadlessFrame frame;
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    LauncherApp app = make_app();
    AppRow& row = *find_app_row(app.apps, "photo");
    model::Release release = testing::release_with("v2.1.0");
    release.notes = hostile.notes;
    row.check = native::CheckFound{release};
    row.install_state_known = true;
    const std::string shown = localized_release_notes(hostile.notes);

    // The glyphs in the top-left corner of the notes' label once it is laid out whole (a word of
    // tens of thousands of bytes takes a few frames' allowance) and a few frames more (the dialog
    // finds its size in the first; the glyph cache fills): where both views show the notes' start,
    // clear of the widgets beside and below them.
    const auto painted = [&](const std::function<void(Gui&)>& draw) {
      frame.frame_gui(draw);
      for (int i = 0; i < 100 && frame.gui().text_handles().pending() > 0; ++i) frame.frame_gui(draw);
      for (int i = 0; i < 3; ++i) frame.frame_gui(draw);
      const WidgetRecord* notes = frame.log().find(shown);
      EXPECT_NE(notes, nullptr);
      if (notes == nullptr) return std::set<GlyphImage>{};
      const Rect& r = notes->rect;
      return glyph_images_in({r.left, r.top, std::min(r.right, r.left + 300.0f), std::min(r.bottom, r.top + 80.0f)});
    };
    const std::set<GlyphImage> page = painted([&](Gui& gui) {
      gui.central_panel("details", [&](Ui& ui) { details_drawer(ui, app, row, details, palette_for(ui.dark())); });
    });
    app.dialog = dialog::ReleaseNotes{"photo"};
    const std::set<GlyphImage> in_dialog = painted([&](Gui& gui) {
      gui.central_panel("library", [](Ui&) {});
      show_overlays(app, gui, hooks);
    });
    ASSERT_TRUE(app.dialog);
    EXPECT_FALSE(page.empty());
    EXPECT_EQ(in_dialog, page);
  }
}

}  // namespace
}  // namespace tolvane::ui
