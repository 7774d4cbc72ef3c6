// The launcher's whole window on the real window stack (GLFW, OpenGL 3 and Dear ImGui; Mesa's
// llvmpipe under Xvfb) over libraries of 128, 512 and 2,048 apps: the main thread's CPU time of
// one frame (the logic and drawing, and the whole frame with ImGui's rendering) in the grid and in
// the list, each with and without a query typed, and while a query is being typed; beside it a
// bare Dear ImGui window's frame. Each library runs in a child process of its own, in rounds that
// alternate the order of the children; the report gives the median and spread of the per-round
// figures and of the per-round ratios. One catalog holds at most 512 products, so the 2,048 apps
// come from a test profile, which also runs at 512 apps for the ratio between the two sizes. The
// program's memory is idle_bench's to measure: the real program beside bare_window, each in its own
// process.
//
// frame_bench [frames [rounds]]          the whole measurement
// frame_bench frames SOURCE APPS FRAMES  a child: SOURCE is "catalog" or "profile"; prints its figures
// frame_bench bare-frames FRAMES         a child: a bare Dear ImGui window's frames
// frame_bench download [SECONDS [ROUNDS]] the frames a download's reports cost: reports of one
//                                        download, one each 50 ms as the throttled engine sends
//                                        them, into the 512-app window, beside the reports' count
// frame_bench download-child SECONDS     a child of that: prints its reports, frames and CPU

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../../ui/bench/bench_catalog.h"
#include "imgui.h"
#include "launcher_ui.h"
#include "platform/process.h"
#include "testsupport/bench_timing.h"
#include "ui/app/launcher_app.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/views/library/library_view_model.h"
#include "window.h"
#include "window_app.h"
#include "window_framework.h"

namespace {

using namespace tolvane;
using namespace tolvane::launcher;

using testsupport::thread_cpu_seconds;

// A backend that has nothing to say.
class QuietBackend final : public ui::Backend {
 public:
  void submit(native::BackendRequest) override {}
  std::vector<native::BackendEvent> take_events() override { return {}; }
  native::HostFacts reveal_label() const override { return {"Show in Explorer", true, false}; }
  std::pair<std::uint8_t, std::uint8_t> target_platform() const override { return {0, 0}; }
  std::int64_t unix_now() const override { return 1'700'000'000; }
};

// A backend whose only events are the progress reports of one download, handed in by another
// thread as the engine's would be.
class ReportingBackend final : public ui::Backend {
 public:
  void submit(native::BackendRequest) override {}
  std::vector<native::BackendEvent> take_events() override {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }
  native::HostFacts reveal_label() const override { return {"Show in Explorer", true, false}; }
  std::pair<std::uint8_t, std::uint8_t> target_platform() const override { return {0, 0}; }
  std::int64_t unix_now() const override { return 1'700'000'000; }

  void report(native::event::Progress progress) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(progress));
  }

 private:
  std::mutex mutex_;
  std::vector<native::BackendEvent> events_;
};

// Where the library's apps come from: the catalog (at most 512) or the test profile.
struct Library {
  bool from_catalog = true;
  std::size_t apps = bench::kApps;
};

std::unique_ptr<LauncherUi> launcher(PlatformHooks& hooks, const Library& library,
                                     std::unique_ptr<ui::Backend> backend = std::make_unique<QuietBackend>()) {
  if (library.from_catalog) {
    if (!model::install_repository_catalog(bench::catalog(library.apps)))
      std::fprintf(stderr, "the catalog was refused\n");
  } else {
    static const model::BrandProfile profile = bench::test_profile(library.apps);
    if (!model::set_base_profile(profile)) std::fprintf(stderr, "the test profile was refused\n");
  }
  ui::LauncherSetup setup;
  setup.environment = [](std::string_view) { return std::optional<std::string>(); };
  setup.system_language = []() -> const ui::LanguageCatalog& { return ui::kLanguages[0]; };
  return std::make_unique<LauncherUi>(ui::new_launcher_app(std::move(backend), ui::default_settings(), setup), hooks);
}

// What one phase of the timed run shows: the view, and the query (typed all at once before the
// phase, or one more letter each frame).
struct Phase {
  const char* name;
  ui::ViewMode view;
  const char* query;
  bool typing;
};
constexpr std::array<Phase, 6> kPhases = {{
    {"grid", ui::ViewMode::Grid, "", false},
    {"list", ui::ViewMode::Table, "", false},
    {"grid, query typed", ui::ViewMode::Grid, "photo", false},
    {"list, query typed", ui::ViewMode::Table, "photo", false},
    {"grid, typing", ui::ViewMode::Grid, "photo layers", true},
    {"list, typing", ui::ViewMode::Table, "photo layers", true},
}};
// Each typing phase beside the phase of the same view with its query already typed.
constexpr std::array<std::pair<std::size_t, std::size_t>, 2> kTypingBesideTyped = {{{4, 2}, {5, 3}}};

// Times frames phase by phase on the main thread, then closes the window.
class TimedWindow final : public WindowApplication {
 public:
  TimedWindow(std::unique_ptr<WindowApplication> inner, LauncherUi& ui, int frames)
      : inner_(std::move(inner)), ui_(ui), frames_(frames) {}
  void handle_viewport(WindowControl& window) override {
    const int per_phase = frames_ + kWarm;
    const std::size_t phase = static_cast<std::size_t>(frame_ / per_phase);
    in_phase_ = frame_ % per_phase;
    ++frame_;
    if (phase >= kPhases.size()) {
      window.close();
      inner_->handle_viewport(window);
      return;
    }
    phase_ = phase;
    ui::LauncherApp& app = ui_.app();
    const Phase& shown = kPhases[phase];
    if (in_phase_ == 0) {
      app.settings.view = shown.view;
      app.search_query = shown.typing ? "" : shown.query;
    }
    if (shown.typing) {
      const std::string typed = shown.query;
      app.search_query = typed.substr(0, 1 + static_cast<std::size_t>(in_phase_) % typed.size());
    }
    started_ = thread_cpu_seconds();
    inner_->handle_viewport(window);
    window.request_repaint(std::chrono::milliseconds(0));
  }
  void frame_ui(WindowControl& window) override {
    inner_->frame_ui(window);
    drawn_ = thread_cpu_seconds();
  }
  void frame_rendered() override {
    if (phase_ >= kPhases.size() || in_phase_ < kWarm) return;
    drawing[phase_] += drawn_ - started_;
    whole[phase_] += thread_cpu_seconds() - started_;
    if (in_phase_ == frames_ + kWarm - 1) shown[phase_] = ui::visible_app_ids(ui_.app()).size();
  }
  // Seconds of the main thread over the timed frames of each phase: the logic and drawing, and the
  // whole frame (with ImGui's rendering and the GL driver's share on this thread); the apps the
  // library listed at the phase's end.
  std::array<double, kPhases.size()> drawing{};
  std::array<double, kPhases.size()> whole{};
  std::array<std::size_t, kPhases.size()> shown{};

 private:
  static constexpr int kWarm = 20;  // glyph cache, panel sizes, the first picture uploads
  std::unique_ptr<WindowApplication> inner_;
  LauncherUi& ui_;
  int frames_;
  int frame_ = 0;
  int in_phase_ = 0;
  std::size_t phase_ = 0;
  double started_ = 0.0;
  double drawn_ = 0.0;
};

int run_launcher(const Library& library,
                 const std::function<std::unique_ptr<WindowApplication>(std::unique_ptr<WindowApplication>, LauncherUi&,
                                                                        WindowCreation&)>& wrap,
                 std::unique_ptr<ui::Backend> backend = std::make_unique<QuietBackend>()) {
  UiHost host;
  host.hooks = PlatformHooks(LoginItem{}, [] { return false; });
  std::unique_ptr<LauncherUi> ui = launcher(host.hooks, library, std::move(backend));
  LauncherUi& launcher_ui = *ui;
  host.app = std::move(ui);
  host.context = std::make_shared<RunContext>();
  auto [sender, receiver] = make_wake_channel();
  auto slot = std::make_shared<ContextSlot>(std::move(sender));
  WindowOptions options;
  options.adapter_low_power = std::nullopt;
  Result<void> ran = glfw_window_framework()->run(options, [&](WindowCreation& creation) {
    return wrap(create_app(host, slot, false, creation, {}), launcher_ui, creation);
  });
  if (!ran) {
    std::fprintf(stderr, "%s\n", ran.error().c_str());
    return 1;
  }
  return 0;
}

void bare_frame(Window& window) {
  window.frame([] {
    ImGui::Begin("bare");
    ImGui::Text("a bare Dear ImGui window");
    ImGui::End();
  });
}

// The main thread's milliseconds per frame of a bare Dear ImGui window, after the same warm-up.
int bare_frames(int frames) {
  Result<std::unique_ptr<Window>> opened = Window::open(WindowOptions{});
  if (!opened) return 1;
  Window& window = **opened;
  for (int i = 0; i < 20; ++i) bare_frame(window);
  const double started = thread_cpu_seconds();
  for (int i = 0; i < frames; ++i) bare_frame(window);
  std::printf("%.6f\n", (thread_cpu_seconds() - started) / frames * 1e3);
  return 0;
}

// Prints, per phase, the milliseconds per frame of the logic and drawing, then of the whole frame,
// then the apps listed.
int timed_frames(const Library& library, int frames) {
  TimedWindow* timed = nullptr;
  std::array<double, kPhases.size()> drawing{};
  std::array<double, kPhases.size()> whole{};
  std::array<std::size_t, kPhases.size()> shown{};
  const int code =
      run_launcher(library, [&](std::unique_ptr<WindowApplication> inner, LauncherUi& ui, WindowCreation&) {
        struct Report final : WindowApplication {
          TimedWindow timed;
          std::function<void(const TimedWindow&)> done;
          Report(std::unique_ptr<WindowApplication> inner, LauncherUi& ui, int frames,
                 std::function<void(const TimedWindow&)> d)
              : timed(std::move(inner), ui, frames), done(std::move(d)) {}
          ~Report() override { done(timed); }
          void handle_viewport(WindowControl& w) override { timed.handle_viewport(w); }
          void frame_ui(WindowControl& w) override { timed.frame_ui(w); }
          void frame_rendered() override { timed.frame_rendered(); }
        };
        auto report = std::make_unique<Report>(std::move(inner), ui, frames, [&](const TimedWindow& t) {
          drawing = t.drawing;
          whole = t.whole;
          shown = t.shown;
        });
        timed = &report->timed;
        return report;
      });
  if (code != 0 || timed == nullptr) return 1;
  for (double seconds : drawing) std::printf("%.6f ", seconds / frames * 1e3);
  for (double seconds : whole) std::printf("%.6f ", seconds / frames * 1e3);
  for (std::size_t count : shown) std::printf("%zu ", count);
  std::printf("\n");
  return 0;
}

double process_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The window while one download of the library's first app reports its progress every 50 ms:
// frames drawn and the CPU they cost over `seconds`, beside the reports sent.
struct DownloadFigures {
  int reports = 0;
  int frames = 0;
  double main_seconds = 0.0;  // CPU of the main thread, which draws
  double all_seconds = 0.0;   // CPU of every thread of the process
};

class DownloadWindow final : public WindowApplication {
 public:
  DownloadWindow(std::unique_ptr<WindowApplication> inner, LauncherUi& ui, ReportingBackend& backend,
                 std::shared_ptr<RepaintTarget> wake, double seconds, DownloadFigures& figures)
      : inner_(std::move(inner)),
        ui_(ui),
        backend_(backend),
        wake_(std::move(wake)),
        seconds_(seconds),
        figures_(figures) {}
  ~DownloadWindow() override {
    stop_ = true;
    if (reporter_.joinable()) reporter_.join();
  }
  void handle_viewport(WindowControl& window) override {
    ++frame_;
    // After the start-up frames (fonts, panel sizes, the first pictures), the download starts.
    if (frame_ == kWarm) start();
    if (frame_ > kWarm) ++figures_.frames;
    if (finished_) {
      figures_.main_seconds = thread_cpu_seconds() - main_started_;
      figures_.all_seconds = process_cpu_seconds() - all_started_;
      window.close();
    } else if (frame_ < kWarm) {
      window.request_repaint(std::chrono::milliseconds(0));
    }
    inner_->handle_viewport(window);
  }
  void frame_ui(WindowControl& window) override { inner_->frame_ui(window); }

 private:
  static constexpr int kWarm = 20;
  void start() {
    const std::string id = ui_.app().apps.front().app->id;
    main_started_ = thread_cpu_seconds();
    all_started_ = process_cpu_seconds();
    reporter_ = std::thread([this, id] {
      constexpr std::uint64_t kTotal = 50'000'000;
      const auto started = std::chrono::steady_clock::now();
      const auto end = started + std::chrono::duration<double>(seconds_);
      auto next = started;
      for (std::uint64_t done = 0; !stop_ && std::chrono::steady_clock::now() < end; done += 48'000) {
        backend_.report({native::DownloadProgress{native::ProgressStage::Downloading, done, kTotal}, id});
        ++figures_.reports;
        wake_->request_repaint();
        next += std::chrono::milliseconds(50);
        std::this_thread::sleep_until(next);
      }
      finished_ = true;
      wake_->request_repaint();
    });
  }

  std::unique_ptr<WindowApplication> inner_;
  LauncherUi& ui_;
  ReportingBackend& backend_;
  std::shared_ptr<RepaintTarget> wake_;
  double seconds_;
  DownloadFigures& figures_;
  std::thread reporter_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  int frame_ = 0;
  double main_started_ = 0.0;
  double all_started_ = 0.0;
};

// A child: prints reports, frames, main-thread and all-thread CPU seconds.
int download_frames(double seconds) {
  DownloadFigures figures;
  auto backend = std::make_unique<ReportingBackend>();
  ReportingBackend& reporting = *backend;
  const int code = run_launcher(
      {true, bench::kApps},
      [&](std::unique_ptr<WindowApplication> inner, LauncherUi& ui, WindowCreation& creation) {
        return std::make_unique<DownloadWindow>(std::move(inner), ui, reporting, creation.context, seconds, figures);
      },
      std::move(backend));
  if (code != 0 || figures.reports == 0) return 1;
  std::printf("%d %d %.6f %.6f\n", figures.reports, figures.frames, figures.main_seconds, figures.all_seconds);
  return 0;
}

std::optional<std::string> child_output(const char* self, std::vector<std::string> args) {
  platform::Command command;
  command.program = self;
  command.args.assign(args.begin(), args.end());
  command.error_output = platform::OutputMode::Inherit;
  Result<platform::ProcessOutcome> outcome = platform::run_process(command, std::chrono::minutes(10));
  if (!outcome || !outcome->status.success()) return std::nullopt;
  return outcome->output;
}

// One library's figures over the rounds: per phase, the logic and drawing and the whole frame.
struct Runs {
  const char* name;
  Library library;
  std::array<std::vector<double>, kPhases.size()> drawing;
  std::array<std::vector<double>, kPhases.size()> whole;
  std::array<std::size_t, kPhases.size()> shown{};
};

void print_spread(const char* what, const std::vector<double>& values, const char* unit) {
  const testsupport::Spread spread = testsupport::spread_of(values);
  std::printf("  %-52s %8.3f%s  [%.3f – %.3f]\n", what, spread.median, unit, spread.low, spread.high);
}

// Per-round ratios of `over` to `under`.
std::vector<double> ratios(const std::vector<double>& over, const std::vector<double>& under) {
  std::vector<double> result;
  for (std::size_t i = 0; i < over.size() && i < under.size(); ++i) {
    if (under[i] > 0) result.push_back(over[i] / under[i]);
  }
  return result;
}

int measure(const char* self, int frames, int rounds) {
  std::vector<Runs> runs = {
      {"catalog, 128 apps", {true, 128}, {}, {}, {}},
      {"catalog, 512 apps", {true, 512}, {}, {}, {}},
      {"test profile, 512 apps", {false, 512}, {}, {}, {}},
      {"test profile, 2,048 apps", {false, 2048}, {}, {}, {}},
  };
  std::vector<double> bare;
  for (int round = 0; round < rounds; ++round) {
    // Alternate the order so that a drift of the machine's load falls on every library alike.
    std::vector<std::size_t> order(runs.size() + 1);
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = round % 2 == 0 ? i : order.size() - 1 - i;
    for (std::size_t index : order) {
      if (index == runs.size()) {
        const std::optional<std::string> output = child_output(self, {"bare-frames", std::to_string(frames)});
        double ms = 0;
        if (!output || !(std::istringstream(*output) >> ms)) return 1;
        bare.push_back(ms);
        continue;
      }
      Runs& run = runs[index];
      const std::optional<std::string> output =
          child_output(self, {"frames", run.library.from_catalog ? "catalog" : "profile",
                              std::to_string(run.library.apps), std::to_string(frames)});
      if (!output) return 1;
      std::istringstream in(*output);
      for (auto& values : run.drawing) values.push_back(0), in >> values.back();
      for (auto& values : run.whole) values.push_back(0), in >> values.back();
      for (std::size_t& count : run.shown) in >> count;
      if (!in) return 1;
    }
  }
  std::printf("main thread CPU per frame, %d frames a phase, %d rounds: median [lowest – highest] of the rounds\n",
              frames, rounds);
  for (const Runs& run : runs) {
    std::printf("%s\n", run.name);
    for (std::size_t phase = 0; phase < kPhases.size(); ++phase) {
      const std::string what = std::string(kPhases[phase].name) + " (" + std::to_string(run.shown[phase]) + " listed)";
      print_spread((what + ", logic and drawing").c_str(), run.drawing[phase], " ms");
      print_spread((what + ", whole frame").c_str(), run.whole[phase], " ms");
    }
  }
  print_spread("bare Dear ImGui window, whole frame", bare, " ms");
  std::printf("per-round ratios, test profile 2,048 apps to 512 apps (logic and drawing)\n");
  for (std::size_t phase = 0; phase < kPhases.size(); ++phase) {
    print_spread(kPhases[phase].name, ratios(runs[3].drawing[phase], runs[2].drawing[phase]), "x");
  }
  for (const Runs& run : runs) {
    std::printf("per-round ratios, %s: a frame while typing to one with the query typed (logic and drawing)\n",
                run.name);
    for (const auto& [typing, typed] : kTypingBesideTyped) {
      print_spread(kPhases[typing].name, ratios(run.drawing[typing], run.drawing[typed]), "x");
    }
  }
  std::printf("per-round ratios, whole frame of the catalog's 512 apps to the bare Dear ImGui window\n");
  for (std::size_t phase = 0; phase < kPhases.size(); ++phase) {
    print_spread(kPhases[phase].name, ratios(runs[1].whole[phase], bare), "x");
  }
  return 0;
}

}  // namespace

// Rounds of download children: frames a second and a report, and the CPU they cost.
int measure_downloads(const char* self, double seconds, int rounds) {
  std::vector<double> reports_per_second, frames_per_second, frames_per_report, main_ms, all_ms;
  for (int round = 0; round < rounds; ++round) {
    const std::optional<std::string> output = child_output(self, {"download-child", std::to_string(seconds)});
    if (!output) return 1;
    std::istringstream in(*output);
    int reports = 0, frames = 0;
    double main_seconds = 0.0, all_seconds = 0.0;
    if (!(in >> reports >> frames >> main_seconds >> all_seconds) || reports == 0) return 1;
    reports_per_second.push_back(reports / seconds);
    frames_per_second.push_back(frames / seconds);
    frames_per_report.push_back(static_cast<double>(frames) / reports);
    main_ms.push_back(main_seconds / seconds * 1e3);
    all_ms.push_back(all_seconds / seconds * 1e3);
  }
  std::printf(
      "one download's reports into the catalog's %zu apps, %.0f s a round, %d rounds: median [lowest – highest]\n",
      bench::kApps, seconds, rounds);
  print_spread("progress reports a second (the reference)", reports_per_second, "");
  print_spread("frames a second", frames_per_second, "");
  print_spread("frames a report", frames_per_report, "");
  print_spread("main thread CPU, ms a second", main_ms, " ms");
  print_spread("all threads' CPU, ms a second", all_ms, " ms");
  return 0;
}

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "download-child" && argc > 2) return download_frames(std::max(1.0, std::atof(argv[2])));
  if (mode == "download") {
    const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 5.0;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    return measure_downloads(argv[0], seconds, rounds);
  }
  if (mode == "bare-frames" && argc > 2) return bare_frames(std::max(1, std::atoi(argv[2])));
  if (mode == "frames" && argc > 4) {
    const Library library{std::string(argv[2]) == "catalog", static_cast<std::size_t>(std::max(1, std::atoi(argv[3])))};
    return timed_frames(library, std::max(1, std::atoi(argv[4])));
  }
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (measure(argv[0], frames, rounds) != 0) {
    std::fprintf(stderr, "a child failed\n");
    return 1;
  }
  return 0;
}
