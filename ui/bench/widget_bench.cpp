// Draws a screen of 200 widgets through the toolkit layer (text, bidi and link buttons and bidi
// labels in Latin, Arabic, CJK and mixed text) and prints the CPU time a frame takes once the text
// and glyph caches are warm. No window: the frames are built and never rendered.
//
// widget_bench [frames]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "../tests/system_font_files.h"
#include "headless_context.h"
#include "imgui.h"
#include "ui/text/install_fonts.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/visuals.h"

namespace {

using namespace tolvane;

const std::vector<std::string> kWords{"Install",
                                      "Update to 2.4.1",
                                      "Photo Studio",
                                      "\xd8\xaa\xd8\xad\xd9\x85\xd9\x8a\xd9\x84",
                                      "\xd8\xaa\xd8\xad\xd8\xaf\xd9\x8a\xd8\xab \xd9\x85\xd8\xaa\xd8\xa7\xd8\xad 3",
                                      "\xe6\xa3\x80\xe6\x9f\xa5\xe6\x9b\xb4\xe6\x96\xb0",
                                      "\xe3\x82\xa2\xe3\x83\x83\xe3\x83\x97\xe3\x83\x87\xe3\x83\xbc\xe3\x83\x88",
                                      "(\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7) Vellum",
                                      "Downloading 12 MB of 40 MB",
                                      "Open"};

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// 40 rows of five widgets: two bidi labels, a text button, a bidi button and a link.
void screen(ui::Ui& ui) {
  const bidi::FontId body = ui.style().font(ui::TextStyle::Body);
  for (int r = 0; r < 40; ++r) {
    ui.id_scope(std::to_string(r), [&](ui::Ui& scope) {
      scope.row(r % 3 == 0, [&](ui::Ui& row) {
        const std::string& a = kWords[r % kWords.size()];
        const std::string& b = kWords[(r + 3) % kWords.size()];
        row.column(
            false,
            [&](ui::Ui& c) { ui::bidi_label(c, a, r % 3 == 0, body, ui::BidiTone::Normal, ui::BidiAlign::Left); }, 260);
        row.column(
            false,
            [&](ui::Ui& c) {
              ui::bidi_label(c, b + " " + a, r % 3 == 0, body, ui::BidiTone::Weak, ui::BidiAlign::Left);
            },
            360);
        ui::text_button(row, kWords[(r + 1) % kWords.size()], static_cast<ui::ButtonKind>(r % 3), 90);
        ui::bidi_button(row, kWords[(r + 2) % kWords.size()], r % 3 == 0, static_cast<ui::BidiButtonStyle>(r % 5), 0,
                        28);
        ui::link_button(row, "Website", "https://kesmark.example/");
      });
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  const auto cjk = ui::testing::noto_cjk();
  const auto arabic = ui::testing::noto_arabic();
  if (!cjk || !arabic) std::printf("note: Noto CJK or Arabic missing; those texts show missing-glyph boxes\n");

  ui::testing::create_headless_context(1920, 1700);

  ui::TextEngine engine;
  ui::install_fonts(engine, cjk, arabic);
  ui::Gui gui(engine);
  ui::install_visuals(gui, ui::ThemePreference::Dark);
  double now = 0.0;
  const auto frame = [&] {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    now += 1.0 / 60.0;
    ImGui::NewFrame();
    gui.begin_frame(now);
    gui.central_panel("bench", screen);
    gui.end_frame();
    ImGui::Render();
  };

  const double cold_start = cpu_seconds();
  frame();
  const double cold = cpu_seconds() - cold_start;
  for (int i = 0; i < 20; ++i) frame();

  const auto wall_start = std::chrono::steady_clock::now();
  const double cpu_start = cpu_seconds();
  for (int i = 0; i < frames; ++i) frame();
  const double cpu = (cpu_seconds() - cpu_start) / frames;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count() / frames;
  std::printf("%zu widgets per frame: %.3f ms CPU per frame warm (%.3f ms wall), first frame %.1f ms; %d frames\n",
              gui.widget_log().records().size(), cpu * 1e3, wall * 1e3, cold * 1e3, frames);
  ImGui::DestroyContext();
  return 0;
}
