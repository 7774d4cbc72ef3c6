// Draws a screen of 200 widgets through the toolkit layer (text, bidi and link buttons and bidi
// labels in Latin, Arabic, CJK and mixed text) and prints the CPU time a frame takes once the text
// and glyph caches are warm. No window: the frames are built and never rendered.
//
// With `notes`, draws the details page and the release-notes dialog (both of its forms) with each
// hostile release-note text instead, in alternating rounds, and prints each view's CPU time a
// frame, median and 95th percentile, its first frame with the text and the slowest of the frames
// after it until the text is laid out whole, each beside the goal for every such frame, and last
// the worst of them all; `notes-feed` shows the dialog's release-feed form.
//
// widget_bench [frames]
// widget_bench notes|notes-feed [rounds [words of the texts' names, to draw only those]]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/hostile_notes.h"
#include "../tests/system_font_files.h"
#include "headless_context.h"
#include "imgui.h"
#include "model/brand_profile.h"
#include "model/version.h"
#include "testsupport/bench_timing.h"
#include "testsupport/recording_backend.h"
#include "testsupport/recording_platform.h"
#include "ui/app/launcher_app.h"
#include "ui/details/details_drawer.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/settings/settings.h"
#include "ui/text/install_fonts.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/ui.h"
#include "ui/views/dialogs/overlays.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/palette.h"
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

// Every frame within this, the first with a long text and each after it until the text is laid
// out whole, keeps the window at 60 frames a second while the text opens.
constexpr double kFrameGoalMs = 16.0;
// A text still laid out in part after this many frames is counted as never done.
constexpr int kMostFramesToWhole = 600;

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

// The figure at `fraction` of the sorted `values`.
double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

// The details page and the notes dialog (its release-feed form with `feed_mode`, else the
// catalog's) for each hostile text: `rounds` rounds in which each view draws 12 frames in turn,
// the first two of a round (the dialog opening again and finding its size) left out.
int notes_bench(int rounds, bool feed_mode, std::string_view only) {
  const auto cjk = ui::testing::noto_cjk();
  const auto arabic = ui::testing::noto_arabic();
  ui::testing::create_headless_context(800, 600);
  testsupport::RecordingPlatform platform;
  const ui::PlatformHooks hooks = platform.hooks();
  double now = 0.0;
  const auto frame = [&](ui::Gui& gui, const std::function<void(ui::Gui&)>& draw) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    now += 1.0 / 60.0;
    ImGui::NewFrame();
    gui.begin_frame(now);
    draw(gui);
    gui.end_frame();
    ImGui::Render();
  };
  ui::LauncherSetup setup;
  setup.environment = [](std::string_view) { return std::optional<std::string>(); };
  static model::BrandProfile feed_profile = model::builtin_profile();
  feed_profile.catalog_override = false;
  if (feed_mode && !model::set_base_profile(feed_profile)) return 1;

  std::printf("CPU ms a frame, median / 95th percentile, %d rounds of 10 frames a view; the dialog's %s form\n", rounds,
              feed_mode ? "release-feed" : "catalog");
  std::printf(
      "first: the view's first frame with the text, its text caches cold; slowest: of the frames after it until the "
      "text is laid out whole (goal for both < %.0f ms; ! marks one over it)\n",
      kFrameGoalMs);
  std::printf("%-34s %30s %30s\n", "notes", "details page", "dialog");
  double worst = 0.0;
  std::string worst_at;
  for (const ui::testing::HostileNotes& hostile : ui::testing::hostile_notes()) {
    if (hostile.name.find(only) == std::string::npos) continue;
    ui::LauncherApp app =
        ui::new_launcher_app(std::make_unique<testsupport::RecordingBackend>(), ui::default_settings(), setup);
    ui::AppRow& row = app.apps.front();
    model::Release release;
    release.tag = "v2.0.0";
    release.name = "Release 2.0";
    release.notes = "Fixes a crash when the window opens.";
    release.html_url = "https://example.test/releases/v2.0.0";
    release.version = model::parse_version("2.0.0");
    row.check = native::CheckFound{release};
    row.install_state_known = true;
    const std::string id = row.id();
    const model::ProfileDetails details;
    const auto set_notes = [&](const std::string& notes) {
      release.notes = notes;
      row.check = native::CheckFound{release};
    };
    struct View {
      std::function<void(ui::Gui&)> draw;
      std::vector<double> times;
      double first = 0.0;         // the view's first frame with this text, its text caches cold
      int more = 0;               // the frames after it until the text is laid out whole
      double slowest = 0.0;       // the slowest of those
      std::uint64_t layouts = 0;  // the layouts its handles made in all, the first frame's on
    };
    std::vector<View> views;
    views.push_back({[&](ui::Gui& g) {
                       g.central_panel("details", [&](ui::Ui& ui) {
                         ui::details_drawer(ui, app, row, details, ui::palette_for(ui.dark()));
                       });
                     },
                     {}});
    const auto dialog = [&](ui::Gui& g) {
      app.dialog = ui::dialog::ReleaseNotes{id};
      g.central_panel("library", [](ui::Ui&) {});
      ui::show_overlays(app, g, hooks);
    };
    views.push_back({dialog, {}});
    // Each view's first frame in a window of its own whose text engine has seen only short notes, so
    // that neither view's first frame finds the other's layouts.
    for (View& view : views) {
      ui::TextEngine engine;
      ui::install_fonts(engine, cjk, arabic);
      ui::Gui gui(engine);
      ui::install_visuals(gui, ui::ThemePreference::Dark);
      set_notes("Fixes a crash when the window opens.");
      for (int f = 0; f < 3; ++f) frame(gui, view.draw);
      set_notes(hostile.notes);
      const std::uint64_t layouts = gui.text_handles().layouts();
      const double start = testsupport::thread_cpu_seconds();
      frame(gui, view.draw);
      view.first = (testsupport::thread_cpu_seconds() - start) * 1e3;
      while (gui.text_handles().pending() > 0 && view.more < kMostFramesToWhole) {
        const double at = testsupport::thread_cpu_seconds();
        frame(gui, view.draw);
        view.slowest = std::max(view.slowest, (testsupport::thread_cpu_seconds() - at) * 1e3);
        ++view.more;
      }
      view.layouts = gui.text_handles().layouts() - layouts;
    }
    set_notes(hostile.notes);
    ui::TextEngine engine;
    ui::install_fonts(engine, cjk, arabic);
    ui::Gui gui(engine);
    ui::install_visuals(gui, ui::ThemePreference::Dark);
    for (int r = 0; r < rounds; ++r) {
      for (View& view : views) {
        for (int f = 0; f < 12; ++f) {
          const double start = testsupport::thread_cpu_seconds();
          frame(gui, view.draw);
          const double ms = (testsupport::thread_cpu_seconds() - start) * 1e3;
          if (f >= 2) view.times.push_back(ms);
        }
      }
    }
    std::printf("%-34s", hostile.name.c_str());
    for (const View& view : views) {
      std::printf(" %5.2f / %5.2f / first %6.2f%s", testsupport::median(view.times), percentile(view.times, 0.95),
                  view.first, view.first < kFrameGoalMs ? "  " : " !");
    }
    std::printf("\n%-34s", "  then, until laid out whole");
    for (const View& view : views) {
      std::printf(" %3d frames, slowest %6.2f%s %2llu layouts", view.more, view.slowest,
                  view.slowest < kFrameGoalMs ? " " : "!", static_cast<unsigned long long>(view.layouts));
    }
    std::printf("\n");
    for (std::size_t v = 0; v < views.size(); ++v) {
      const double view_worst = std::max(views[v].first, views[v].slowest);
      if (view_worst > worst) {
        worst = view_worst;
        worst_at = hostile.name + (v == 0 ? ", details page" : ", dialog");
      }
    }
  }
  std::printf("worst frame while a text is laid out: %.2f ms (%s), goal < %.0f ms%s\n", worst, worst_at.c_str(),
              kFrameGoalMs, worst < kFrameGoalMs ? "" : " !");
  ImGui::DestroyContext();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::string_view(argv[1]) == "notes" || std::string_view(argv[1]) == "notes-feed")) {
    return notes_bench(argc > 2 ? std::atoi(argv[2]) : 20, std::string_view(argv[1]) == "notes-feed",
                       argc > 3 ? argv[3] : "");
  }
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
