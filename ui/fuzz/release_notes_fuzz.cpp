// Feeds arbitrary bytes to the release notes as the window shows them: localized_release_notes,
// then the details page's notes and the notes dialog's body (bidi layout, shaping and painting)
// in a headless Dear ImGui frame with the program's fonts. Dear ImGui checks its draw lists when
// the frame is rendered; beside that, no draw list may run past its 16-bit indices.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "imgui.h"
#include "model/release.h"
#include "ui/app/app_texts.h"
#include "ui/text/install_fonts.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/release_notes.h"
#include "ui/widgets/visuals.h"

namespace {

using namespace tolvane::ui;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// One Dear ImGui context, text engine and Gui for the whole run, as the window keeps them.
struct Window {
  Window() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(800.0f, 600.0f);
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    install_fonts(engine, nullptr);
    gui.emplace(engine, UrlOpener([](std::string_view) -> tolvane::Result<void> { return {}; }));
    install_visuals(*gui, ThemePreference::Dark);
  }
  void frame(const std::function<void(Ui&)>& draw) {
    now += 1.0 / 60.0;
    ImGui::NewFrame();
    gui->begin_frame(now);
    gui->central_panel("notes", draw);
    gui->end_frame();
    ImGui::Render();
    const ImDrawData* data = ImGui::GetDrawData();
    require(data != nullptr);
    for (int l = 0; l < data->CmdListsCount; ++l) require(data->CmdLists[l]->_VtxCurrentIdx < (1u << 16));
  }
  TextEngine engine;
  std::optional<Gui> gui;
  double now = 0.0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Window* window = new Window();
  const std::string notes = localized_release_notes(std::string_view(reinterpret_cast<const char*>(data), size));
  tolvane::model::Release release;
  release.notes = notes;
  // The first frame lays out and rasterises the glyphs, the second paints from the caches.
  for (int i = 0; i < 2; ++i) {
    window->frame([&](Ui& ui) { render_release_notes(ui, notes); });
    window->frame([&](Ui& ui) { notes_dialog_body(ui, release); });
  }
  return 0;
}
