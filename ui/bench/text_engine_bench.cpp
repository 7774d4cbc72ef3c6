// CPU time per frame of 1,000 labels of Latin, Arabic, CJK and mixed text, laid out as bidi
// paragraphs over the text engine and drawn into ImGui draw lists: the first frame of a new
// engine (cold), frames once the laid-out texts are cached (warm), frames whose labels keep a
// text handle each (as a view that draws the same labels every frame does), frames that lay every
// label out again over the cached blocks (as before the paragraph cache), and beside them Dear
// ImGui's own drawing of 1,000 Latin labels. No window: the frames are built and never rendered.
// Times are the thread's own CPU time; the kinds take turns within each round, and each ratio is
// the median of the rounds' own ratios, with their spread.
//
// text_engine_bench [frames]   (frames of each kind, in 15 rounds; 300 by default)
//
// Under callgrind, --toggle-collect='*warm_frame*' (or handle_frame, relaid_frame, imgui_frame)
// counts the instructions of one kind of frame.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "../tests/system_font_files.h"
#include "bidi/bidi_layout.h"
#include "headless_context.h"
#include "imgui.h"
#include "testsupport/bench_timing.h"
#include "ui/text/install_fonts.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/text_painter.h"

namespace {

using namespace tolvane;

constexpr std::size_t kLabels = 1000;
constexpr int kRounds = 15;
constexpr float kWrapWidth = 400.0f;
const bidi::FontId kFonts[] = {{14.0f, "proportional"}, {13.5f, "medium"}, {12.0f, "mono"}};

std::vector<std::string> labels_of(const std::vector<std::string>& words) {
  std::vector<std::string> result;
  for (std::size_t i = 0; result.size() < kLabels; ++i) {
    result.push_back(words[i % words.size()] + " " + words[(i / 10) % words.size()] + " " + std::to_string(i));
  }
  return result;
}

std::vector<std::string> mixed_labels() {
  return labels_of({"Install", "Update available", "Version 2.4.1", "Photo Studio",
                    "\xd8\xaa\xd8\xad\xd9\x85\xd9\x8a\xd9\x84",
                    "\xd8\xaa\xd8\xad\xd8\xaf\xd9\x8a\xd8\xab \xd9\x85\xd8\xaa\xd8\xa7\xd8\xad",
                    "\xe6\xa3\x80\xe6\x9f\xa5\xe6\x9b\xb4\xe6\x96\xb0",
                    "\xe3\x82\xa2\xe3\x83\x83\xe3\x83\x97\xe3\x83\x87\xe3\x83\xbc\xe3\x83\x88",
                    "(\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7)", "Downloading 12 MB of 40 MB"});
}

// Latin labels of the same shape and about the same length.
std::vector<std::string> latin_labels() {
  return labels_of({"Install", "Update available", "Version 2.4.1", "Photo Studio", "Download", "Update now", "Check",
                    "Updates", "(Hello)", "Downloading 12 MB of 40 MB"});
}

using testsupport::median;
using testsupport::Spread;
using testsupport::spread_of;

double cpu_seconds() { return testsupport::thread_cpu_seconds(); }

struct Bench {
  ui::TextEngine& engine;
  const std::vector<std::string>& mixed;
  const std::vector<std::string>& latin;
  std::vector<ui::TextHandle> handles = std::vector<ui::TextHandle>(kLabels);
  int warm_frames = 0;
};

ImVec2 place(std::size_t i) {
  return ImVec2(static_cast<float>(i % 4) * 450.0f, static_cast<float>(i / 4 % 60) * 18.0f);
}

void paint(std::size_t i, const bidi::BidiLayout& layout, ui::DrawListTextPainter& painter) {
  const bool rtl = i % 3 == 0;
  const ImVec2 at = place(i);
  bidi::paint_bidi_lines(layout, painter, bidi::Rect{at.x, at.y, at.x + kWrapWidth, at.y + layout.height},
                         rtl ? bidi::BidiAlign::Right : bidi::BidiAlign::Left, 0xF2F1EEFFu);
}

void begin(ui::TextEngine* engine) {
  ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  if (engine != nullptr) engine->begin_frame();
}

// The labels through the engine's cache of laid-out paragraphs.
void cached_frame(Bench& bench) {
  begin(&bench.engine);
  ui::DrawListTextPainter painter(*ImGui::GetBackgroundDrawList(), bench.engine, ImTextureID{});
  for (std::size_t i = 0; i < bench.mixed.size(); ++i) {
    const auto layout = bench.engine.layout_paragraphs(bench.mixed[i], i % 3 == 0, kFonts[i % 3], kWrapWidth);
    paint(i, *layout, painter);
  }
  ImGui::Render();
}

[[gnu::noinline]] void cold_frame(Bench& bench) { cached_frame(bench); }
[[gnu::noinline]] void warm_frame(Bench& bench) {
  cached_frame(bench);
  ++bench.warm_frames;  // also keeps the compiler from folding this into cold_frame
}

// The labels through handles that the caller keeps.
[[gnu::noinline]] void handle_frame(Bench& bench) {
  begin(&bench.engine);
  ui::DrawListTextPainter painter(*ImGui::GetBackgroundDrawList(), bench.engine, ImTextureID{});
  for (std::size_t i = 0; i < bench.mixed.size(); ++i) {
    ui::TextHandle& handle = bench.handles[i];
    const bidi::BidiLayout& layout = handle.update(bench.engine, bench.mixed[i], i % 3 == 0, kFonts[i % 3], kWrapWidth);
    const ImVec2 at = place(i);
    painter.paint(handle, bidi::Rect{at.x, at.y, at.x + kWrapWidth, at.y + layout.height},
                  i % 3 == 0 ? bidi::BidiAlign::Right : bidi::BidiAlign::Left, 0xF2F1EEFFu);
  }
  ImGui::Render();
}

// The labels split and laid out again in every frame, over the engine's cached blocks.
[[gnu::noinline]] void relaid_frame(Bench& bench) {
  begin(&bench.engine);
  ui::DrawListTextPainter painter(*ImGui::GetBackgroundDrawList(), bench.engine, ImTextureID{});
  for (std::size_t i = 0; i < bench.mixed.size(); ++i) {
    const auto layout =
        bidi::layout_bidi_paragraphs(bench.engine, bench.mixed[i], i % 3 == 0, kFonts[i % 3], kWrapWidth);
    paint(i, layout, painter);
  }
  ImGui::Render();
}

// Dear ImGui's own text drawing of Latin labels in its own font.
[[gnu::noinline]] void imgui_frame(Bench& bench) {
  begin(nullptr);
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  ImFont* font = ImGui::GetFont();
  for (std::size_t i = 0; i < bench.latin.size(); ++i) {
    list.AddText(font, kFonts[i % 3].size, place(i), IM_COL32(0xF2, 0xF1, 0xEE, 0xFF), bench.latin[i].c_str());
  }
  ImGui::Render();
}

// CPU milliseconds per frame of `frames` frames of one kind.
template <typename Frame>
double time_frames(Frame frame, Bench& bench, int frames) {
  const double start = cpu_seconds();
  for (int i = 0; i < frames; ++i) frame(bench);
  return (cpu_seconds() - start) / frames * 1e3;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  const auto cjk = ui::testing::noto_cjk();
  const auto arabic = ui::testing::noto_arabic();
  if (!cjk || !arabic) std::printf("note: Noto CJK or Arabic missing; those labels show missing-glyph boxes\n");

  ui::testing::create_headless_context(1920, 1080);

  ui::TextEngine engine;
  ui::install_fonts(engine, cjk, arabic);
  const std::vector<std::string> mixed = mixed_labels();
  const std::vector<std::string> latin = latin_labels();
  Bench bench{engine, mixed, latin};

  const double cold_start = cpu_seconds();
  cold_frame(bench);
  const double cold_ms = (cpu_seconds() - cold_start) * 1e3;
  // Rounds in which the kinds take turns (the first one changing), so that a busy moment of the
  // machine falls on all of them; each ratio is the median of the rounds' own ratios.
  using FrameFunction = void (*)(Bench&);
  const FrameFunction kinds[] = {warm_frame, handle_frame, relaid_frame, imgui_frame};
  constexpr int kKinds = static_cast<int>(std::size(kinds));
  constexpr int kImgui = kKinds - 1;
  for (const FrameFunction kind : kinds) time_frames(kind, bench, 20);  // every layout and glyph cached
  const int per_round = std::max(1, frames / kRounds);
  std::vector<double> times[kKinds];
  std::vector<double> ratios[kKinds];
  for (int round = 0; round < kRounds; ++round) {
    double round_times[kKinds] = {};
    for (int turn = 0; turn < kKinds; ++turn) {
      const int kind = (round + turn) % kKinds;
      round_times[kind] = time_frames(kinds[kind], bench, per_round);
      times[kind].push_back(round_times[kind]);
    }
    for (int kind = 0; kind < kImgui; ++kind) ratios[kind].push_back(round_times[kind] / round_times[kImgui]);
  }
  std::printf("1000 labels per frame, CPU ms per frame (median of %d rounds of %d frames each):\n", kRounds, per_round);
  std::printf("  mixed labels, cold (first frame of a new engine): %8.3f\n", cold_ms);
  std::printf("  mixed labels, warm (laid-out texts cached):      %8.3f\n", median(times[0]));
  std::printf("  mixed labels, kept text handles:                 %8.3f\n", median(times[1]));
  std::printf("  mixed labels, laid out again every frame:        %8.3f\n", median(times[2]));
  std::printf("  Dear ImGui's own drawing, Latin labels:          %8.3f\n", median(times[kImgui]));
  const char* const names[] = {"warm", "handles", "laid out again"};
  for (int kind = 0; kind < kImgui; ++kind) {
    const Spread spread = spread_of(ratios[kind]);
    std::printf("%s / Dear ImGui: %.2fx (rounds %.2f-%.2f)\n", names[kind], spread.median, spread.low, spread.high);
  }
  // The same two kinds each in one long block: its data then stays in the processor's caches,
  // which a frame between frames of the other kinds does not leave it.
  const double warm_block = time_frames(warm_frame, bench, frames);
  const double handle_block = time_frames(handle_frame, bench, frames);
  const double imgui_block = time_frames(imgui_frame, bench, frames);
  std::printf("in blocks of %d frames: warm %.3f, handles %.3f, Dear ImGui %.3f: %.2fx, %.2fx\n", frames, warm_block,
              handle_block, imgui_block, warm_block / imgui_block, handle_block / imgui_block);
  ImGui::DestroyContext();
  return 0;
}
