// The launcher's whole window with a catalog of 512 apps on the real window stack (GLFW, OpenGL 3
// and Dear ImGui; Mesa's llvmpipe under Xvfb): the CPU time of one full frame (logic, drawing,
// rendering) in the grid and in the table, and the resident memory after 10 s of idling beside a
// bare Dear ImGui window on the same stack, each measured in a child process of its own.
//
// frame_bench [frames]         the whole measurement
// frame_bench idle-launcher    a child: the launcher idles 10 s, then prints its resident KiB
// frame_bench idle-bare        a child: a bare ImGui window idles 10 s, then prints its resident KiB

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "../../../ui/bench/bench_catalog.h"
#include "imgui.h"
#include "launcher_ui.h"
#include "platform/process.h"
#include "ui/app/launcher_app.h"
#include "ui/i18n/catalog.h"
#include "window.h"
#include "window_app.h"
#include "window_framework.h"

namespace {

using namespace tolvane;
using namespace tolvane::launcher;

constexpr std::chrono::seconds kIdle{10};

// The process's resident memory in KiB, from /proc/self/status (the bench runs on Linux only).
long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// A backend that has nothing to say.
class QuietBackend final : public ui::Backend {
 public:
  void submit(native::BackendRequest) override {}
  std::vector<native::BackendEvent> take_events() override { return {}; }
  native::HostFacts reveal_label() const override { return {"Show in Explorer", true, false}; }
  std::pair<std::uint8_t, std::uint8_t> target_platform() const override { return {0, 0}; }
  std::int64_t unix_now() const override { return 1'700'000'000; }
};

std::unique_ptr<LauncherUi> launcher(PlatformHooks& hooks) {
  if (!native::install_repository_catalog(bench::catalog())) std::fprintf(stderr, "the catalog was refused\n");
  ui::LauncherSetup setup;
  setup.environment = [](std::string_view) { return std::optional<std::string>(); };
  setup.system_language = []() -> const ui::LanguageCatalog& { return ui::kLanguages[0]; };
  return std::make_unique<LauncherUi>(
      ui::new_launcher_app(std::make_unique<QuietBackend>(), ui::default_settings(), setup), hooks);
}

// Times frames in the grid, then in the table, then closes the window.
class TimedWindow final : public WindowApplication {
 public:
  TimedWindow(std::unique_ptr<WindowApplication> inner, LauncherUi& ui, int frames)
      : inner_(std::move(inner)), ui_(ui), frames_(frames) {}
  void handle_viewport(WindowControl& window) override {
    ++frame_;
    const int round = frames_ + kWarm;
    if (frame_ == round) ui_.app().settings.view = ui::ViewMode::Table;
    if (frame_ == 2 * round) window.close();
    started_ = cpu_seconds();
    inner_->handle_viewport(window);
    window.request_repaint(std::chrono::milliseconds(0));
  }
  void frame_ui(WindowControl& window) override {
    inner_->frame_ui(window);
    drawn_ = cpu_seconds();
  }
  void frame_rendered() override {
    const int in_round = (frame_ - 1) % (frames_ + kWarm);
    if (in_round < kWarm) return;
    const bool in_grid = frame_ <= frames_ + kWarm;
    (in_grid ? grid : table) += cpu_seconds() - started_;
    (in_grid ? grid_ui : table_ui) += drawn_ - started_;
  }
  // Whole frames (logic, drawing, ImGui's rendering and the GL driver's share), and the logic and
  // drawing alone.
  double grid = 0.0;
  double table = 0.0;
  double grid_ui = 0.0;
  double table_ui = 0.0;

 private:
  static constexpr int kWarm = 20;  // glyph cache, panel sizes, the first picture uploads
  std::unique_ptr<WindowApplication> inner_;
  LauncherUi& ui_;
  int frames_;
  int frame_ = 0;
  double started_ = 0.0;
  double drawn_ = 0.0;
};

// Leaves the window alone for the idle time, then closes it.
class IdleWindow final : public WindowApplication {
 public:
  IdleWindow(std::unique_ptr<WindowApplication> inner, std::shared_ptr<RepaintTarget> target)
      : inner_(std::move(inner)), waker_([target = std::move(target), this] {
          std::this_thread::sleep_for(kIdle);
          done_ = true;
          target->request_repaint();
        }) {}
  ~IdleWindow() override { waker_.join(); }
  void handle_viewport(WindowControl& window) override {
    if (done_) {
      resident = resident_kib();
      window.close();
    }
    inner_->handle_viewport(window);
  }
  void frame_ui(WindowControl& window) override { inner_->frame_ui(window); }
  static inline long resident = -1;

 private:
  std::unique_ptr<WindowApplication> inner_;
  std::atomic<bool> done_{false};
  std::thread waker_;
};

int run_launcher(const std::function<std::unique_ptr<WindowApplication>(std::unique_ptr<WindowApplication>, LauncherUi&,
                                                                        WindowCreation&)>& wrap) {
  UiHost host;
  host.hooks = PlatformHooks(LoginItem{}, [] { return false; });
  std::unique_ptr<LauncherUi> ui = launcher(host.hooks);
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

int idle_bare() {
  Result<std::unique_ptr<Window>> opened = Window::open(WindowOptions{});
  if (!opened) return 1;
  Window& window = **opened;
  const auto end = std::chrono::steady_clock::now() + kIdle;
  while (std::chrono::steady_clock::now() < end) {
    window.frame([] {
      ImGui::Begin("bare");
      ImGui::Text("a bare Dear ImGui window");
      ImGui::End();
    });
    window.wait_events(std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count());
  }
  std::printf("%ld\n", resident_kib());
  return 0;
}

long child_resident(const char* self, const char* mode) {
  platform::Command command;
  command.program = self;
  command.args = {mode};
  command.error_output = platform::OutputMode::Inherit;
  Result<platform::ProcessOutcome> outcome = platform::run_process(command, std::chrono::minutes(2));
  if (!outcome || !outcome->status.success()) return -1;
  long kib = -1;
  std::istringstream(outcome->output) >> kib;
  return kib;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "idle-bare") return idle_bare();
  if (mode == "idle-launcher") {
    const int code = run_launcher([](std::unique_ptr<WindowApplication> inner, LauncherUi&, WindowCreation& creation) {
      return std::make_unique<IdleWindow>(std::move(inner), creation.context);
    });
    std::printf("%ld\n", IdleWindow::resident);
    return code;
  }
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  std::array<double, 4> times{};
  const int code = run_launcher([&](std::unique_ptr<WindowApplication> inner, LauncherUi& ui, WindowCreation&) {
    auto timed = std::make_unique<TimedWindow>(std::move(inner), ui, frames);
    struct Report final : WindowApplication {
      std::unique_ptr<TimedWindow> timed;
      std::array<double, 4>& out;
      Report(std::unique_ptr<TimedWindow> t, std::array<double, 4>& o) : timed(std::move(t)), out(o) {}
      ~Report() override { out = {timed->grid, timed->table, timed->grid_ui, timed->table_ui}; }
      void handle_viewport(WindowControl& w) override { timed->handle_viewport(w); }
      void frame_ui(WindowControl& w) override { timed->frame_ui(w); }
      void frame_rendered() override { timed->frame_rendered(); }
    };
    return std::make_unique<Report>(std::move(timed), times);
  });
  if (code != 0) return code;
  std::printf("one full frame over %zu apps (%d frames each), CPU of the whole process: grid %.3f ms, table %.3f ms;"
              " of that the logic and drawing: grid %.3f ms, table %.3f ms\n",
              bench::kApps, frames, times[0] / frames * 1e3, times[1] / frames * 1e3, times[2] / frames * 1e3,
              times[3] / frames * 1e3);
  const long launcher_kib = child_resident(argv[0], "idle-launcher");
  const long bare_kib = child_resident(argv[0], "idle-bare");
  std::printf("resident after %llds idle: launcher %.1f MiB, bare Dear ImGui window %.1f MiB, ratio %.2f\n",
              static_cast<long long>(kIdle.count()), launcher_kib / 1024.0, bare_kib / 1024.0,
              bare_kib > 0 ? static_cast<double>(launcher_kib) / bare_kib : 0.0);
  return 0;
}
