// The program as the end-to-end test runs it: the real start-up with the real pieces, and three
// test-only changes that the released program never contains. Its HTTP agent trusts the test's
// certificate (TOLVANE_TEST_CA_FILE), the download channel sees the machine as 64-bit Windows
// 11 (so that a Linux machine is offered the Windows builds it installs through the stand-in
// msiexec), and every frame's widget log goes to TOLVANE_TEST_WIDGET_LOG, one widget a line,
// so that the test finds what to click. The log's rectangles are in the window's pixels (points
// times the display scale), after a first line with the frame's size in pixels, the scale, the
// frame's number and when it was drawn (microseconds of the system clock since 1970, the clock the
// test reads too), and how many key transitions (presses and releases) the toolkit has taken since
// the start, so that the test sees each new frame, how long after an input
// it came and whether it has taken the input yet. After
// the widgets, a line for each product icon the window holds, at each size it holds it:
// "#picture <app id> <width>x<height> <pending|drawn|refused>".

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "channel_test_fixture.h"
#include "command_line.h"
#include "imgui.h"
#include "launcher_ui.h"
#include "log_targets.h"
#include "model/brand_profile.h"
#include "native/backend/backend_startup.h"
#include "native/kes_channel/kes_channel.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/panic.h"
#include "program_parts.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/image_cache.h"
#include "ui/toolkit/picture_decoder.h"

namespace tolvane::launcher {
namespace {

native::KesChannel& windows_channel() {
  // Never destroyed, as the program's own channel: workers may read it while the process ends.
  static native::KesChannel* const channel = [] {
    native::ChannelSources sources;
    sources.probe_machine = [] { return native::testing::windows_machine(); };
    sources.probe_requirements = [](const std::filesystem::path&) { return native::testing::windows_machine(); };
    return new native::KesChannel(std::move(sources));
  }();
  return *channel;
}

const char* role_name(ui::WidgetRole role) {
  switch (role) {
    case ui::WidgetRole::Label:
      return "label";
    case ui::WidgetRole::Button:
      return "button";
    case ui::WidgetRole::Link:
      return "link";
    case ui::WidgetRole::SelectableItem:
      return "item";
    case ui::WidgetRole::Image:
      return "image";
    case ui::WidgetRole::TextField:
      return "field";
    case ui::WidgetRole::CheckBox:
      return "check-box";
    case ui::WidgetRole::ProgressBar:
      return "progress";
    // The containers assistive technology sees: the window's parts, cards and rows, dialogs, menus.
    case ui::WidgetRole::Region:
      return "region";
    case ui::WidgetRole::Group:
      return "group";
    case ui::WidgetRole::Dialog:
      return "dialog";
    case ui::WidgetRole::Menu:
      return "menu";
    case ui::WidgetRole::MenuBar:
      return "menu-bar";
    default:
      break;
  }
  return "other";
}

std::string one_line(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// The real UI, with each drawn frame's widget log written to a file (replaced whole).
class LoggedUi final : public UiApp {
 public:
  LoggedUi(std::unique_ptr<UiApp> inner, std::filesystem::path file)
      : inner_(std::move(inner)), file_(std::move(file)) {}

  void update_frame(RepaintScheduler& context) override { inner_->update_frame(context); }
  void show_frame(ui::Gui* gui) override {
    inner_->show_frame(gui);
    if (gui != nullptr) write(*gui);
  }
  bool job_running() const override { return inner_->job_running(); }
  bool close_to_tray() const override { return inner_->close_to_tray(); }
  ui::Settings* settings() override { return inner_->settings(); }
  void window_opened(ui::Gui* gui) override { inner_->window_opened(gui); }
  void raw_input(ui::RawInput& input, const ui::WheelScale& scale) override { inner_->raw_input(input, scale); }
  void request_refresh() override { inner_->request_refresh(); }
  std::size_t updates_available() const override { return inner_->updates_available(); }
  void show_notice(Notice notice) override { inner_->show_notice(std::move(notice)); }

 private:
  void write(ui::Gui& gui) {
    count_input();
    const float scale = gui.text_engine().pixels_per_point();
    const ui::Rect screen = gui.screen_rect();
    const auto drawn =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
    std::string text = "#frame\t" + std::to_string(std::lround(screen.width() * scale)) + '\t' +
                       std::to_string(std::lround(screen.height() * scale)) + '\t' + std::to_string(scale) + '\t' +
                       std::to_string(++frames_) + '\t' + std::to_string(drawn.count()) + '\t' +
                       std::to_string(key_transitions_) + '\n';
    const auto pixels = [scale](float points) { return std::to_string(points * scale); };
    for (const ui::WidgetRecord& r : gui.widget_log().records()) {
      text += one_line(r.id) + '\t' + role_name(r.role) + '\t' + pixels(r.rect.left) + '\t' + pixels(r.rect.top) +
              '\t' + pixels(r.rect.right) + '\t' + pixels(r.rect.bottom) + '\t' + (r.enabled ? "1" : "0") + '\t' +
              one_line(r.text) + '\t' + one_line(r.label) + '\t' + (r.focused ? "1" : "0") + '\n';
    }
    picture_lines(gui, text);
    std::filesystem::path temporary = file_;
    temporary += ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << text;
    }
    // On Windows the file cannot be replaced while the test reads it: a few more tries, so that the
    // last frame before the window goes idle is not lost.
    std::error_code failed;
    for (int attempt = 0; attempt < 20; ++attempt) {
      std::filesystem::rename(temporary, file_, failed);
      if (!failed) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // The key transitions of this frame, as the toolkit reads them.
  void count_input() {
    const ImGuiIO& io = ImGui::GetIO();
    for (int i = 0; i < IM_ARRAYSIZE(io.KeysDown); ++i) {
      const bool pressed = io.KeysDown[i] && io.KeysDownDuration[i] == 0.0f;
      const bool released = !io.KeysDown[i] && io.KeysDownDurationPrev[i] >= 0.0f;
      key_transitions_ += (pressed ? 1 : 0) + (released ? 1 : 0);
    }
  }

  // What became of each product icon the picture cache holds.
  static void picture_lines(ui::Gui& gui, std::string& text) {
    const model::BrandProfile& profile = *model::active_profile();
    gui.images().for_each([&](std::string_view source, int width, int height, const ui::CachedImage& image) {
      for (const model::ProfileIcon& icon : profile.icons) {
        if (icon.uri != source) continue;
        const char* state = image.pending ? "pending" : image.ready() ? "drawn" : "refused";
        text += "#picture\t" + one_line(icon.id) + '\t' + std::to_string(width) + 'x' + std::to_string(height) + '\t' +
                state + '\n';
      }
    });
  }

  std::unique_ptr<UiApp> inner_;
  std::filesystem::path file_;
  std::uint64_t frames_ = 0;
  std::uint64_t key_transitions_ = 0;
};

ProgramParts parts_under_test() {
  ProgramParts parts = program_parts();
  const std::optional<std::string> ca_file = platform::environment_variable("TOLVANE_TEST_CA_FILE");
  parts.start_backend = [ca_file](std::shared_ptr<const native::EventQueue::Repaint> repaint) {
    native::BackendStartup startup;
    startup.repaint = std::move(repaint);
    if (ca_file) startup.agent.trusted_ca_file = *ca_file;
    startup.channel = &windows_channel();
    return native::start_backend(std::move(startup));
  };
  if (const std::optional<std::string> log = platform::environment_variable("TOLVANE_TEST_WIDGET_LOG")) {
    auto make = parts.new_launcher_app;
    parts.new_launcher_app = [make, file = std::filesystem::path(*log)](
                                 RunContext& context, std::unique_ptr<native::Backend> backend,
                                 PlatformHooks& hooks) -> std::unique_ptr<UiApp> {
      return std::make_unique<LoggedUi>(make(context, std::move(backend), hooks), file);
    };
  }
  return parts;
}

}  // namespace
}  // namespace tolvane::launcher

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The window's picture decoder, as the program's own.
  if (tolvane::launcher::parse_command_line(args).decode_pictures) return tolvane::ui::serve_picture_requests();
  tolvane::platform::attach_parent_console();
  int code = tolvane::launcher::kExitFailure;
  try {
    code = tolvane::launcher::run_program(args, tolvane::launcher::parts_under_test());
  } catch (...) {
    tolvane::platform::report_panic(tolvane::platform::describe_current_exception("the main thread"),
                                    tolvane::launcher::log_targets::kProgram);
  }
  std::fflush(nullptr);
  std::_Exit(code);
}
