// Lays out (bidi paragraphs over the text engine) and draws (ImGui draw lists) 1,000 labels of
// Latin, Arabic, CJK and mixed text per frame, and prints the CPU time a frame takes once the
// block and glyph caches are warm. No window: the frames are built and never rendered.
//
// text_engine_bench [frames]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "../tests/system_font_files.h"
#include "bidi/bidi_layout.h"
#include "imgui.h"
#include "ui/install_fonts.h"
#include "ui/text_engine.h"
#include "ui/text_painter.h"

namespace {

using namespace tolvane;

std::vector<std::string> labels() {
  const std::vector<std::string> words{
      "Install", "Update available", "Version 2.4.1", "Photo Studio", "\xd8\xaa\xd8\xad\xd9\x85\xd9\x8a\xd9\x84",
      "\xd8\xaa\xd8\xad\xd8\xaf\xd9\x8a\xd8\xab \xd9\x85\xd8\xaa\xd8\xa7\xd8\xad", "\xe6\xa3\x80\xe6\x9f\xa5\xe6\x9b\xb4\xe6\x96\xb0",
      "\xe3\x82\xa2\xe3\x83\x83\xe3\x83\x97\xe3\x83\x87\xe3\x83\xbc\xe3\x83\x88", "(\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7)",
      "Downloading 12 MB of 40 MB"};
  std::vector<std::string> result;
  for (int i = 0; result.size() < 1000; ++i) {
    result.push_back(words[i % words.size()] + " " + words[(i / 10) % words.size()] + " " + std::to_string(i));
  }
  return result;
}

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  const auto cjk = ui::testing::noto_cjk();
  const auto arabic = ui::testing::noto_arabic();
  if (!cjk || !arabic) std::printf("note: Noto CJK or Arabic missing; those labels show missing-glyph boxes\n");

  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1920, 1080);
  // As the OpenGL 3 back-end does: draw lists past 65,536 vertices go on with a vertex offset.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  unsigned char* pixels = nullptr;
  int w = 0;
  int h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);

  ui::TextEngine engine;
  ui::install_fonts(engine, cjk, arabic);
  const std::vector<std::string> texts = labels();
  const bidi::FontId fonts[] = {{14.0f, "proportional"}, {13.5f, "medium"}, {12.0f, "mono"}};
  const auto frame = [&] {
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    engine.begin_frame();
    ui::DrawListTextPainter painter(*ImGui::GetBackgroundDrawList(), engine, ImTextureID{});
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const bool rtl = i % 3 == 0;
      const auto layout = bidi::layout_bidi_paragraphs(engine, texts[i], rtl, fonts[i % 3], 400.0f);
      const float x = static_cast<float>(i % 4) * 450.0f;
      const float y = static_cast<float>(i / 4 % 60) * 18.0f;
      bidi::paint_bidi_lines(layout, painter, bidi::Rect{x, y, x + 400.0f, y + layout.height},
                                rtl ? bidi::BidiAlign::Right : bidi::BidiAlign::Left, 0xF2F1EEFFu);
    }
    ImGui::Render();
  };

  const double cold_start = cpu_seconds();
  frame();
  const double cold = cpu_seconds() - cold_start;
  for (int i = 0; i < 20; ++i) frame();  // warm: every block and glyph is cached

  const auto wall_start = std::chrono::steady_clock::now();
  const double cpu_start = cpu_seconds();
  for (int i = 0; i < frames; ++i) frame();
  const double cpu = (cpu_seconds() - cpu_start) / frames;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count() / frames;
  std::printf("1000 labels per frame: %.3f ms CPU per frame warm (%.3f ms wall), first frame %.1f ms; %d frames\n",
              cpu * 1e3, wall * 1e3, cold * 1e3, frames);
  ImGui::DestroyContext();
  return 0;
}
