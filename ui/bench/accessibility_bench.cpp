// What screen readers cost a frame over a library of 512 apps: the whole window's frame drawn
// headless (show_frame, then ImGui's render), in rounds that alternate frames without the
// accessibility work with frames that build the tree and hand it to the real AT-SPI bridge while a
// client is connected (inside a private session bus with the accessibility bus). Prints the
// median and spread of the per-round extra per frame, measured as the main thread's CPU time, and
// the same with the bridge open and no client, where the frame only asks whether one listens.
//
// accessibility_bench [frames [rounds]]   (Linux: it starts dbus-daemon and at-spi2-core's bus)

#include <systemd/sd-bus.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/system_font_files.h"
#include "bench_catalog.h"
#include "headless_context.h"
#include "imgui.h"
#include "model/profile_lookup.h"
#include "platform/accessibility.h"
#include "testsupport/bench_timing.h"
#include "testsupport/private_bus_linux.h"
#include "ui/app/launcher_app.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/settings/settings.h"
#include "ui/text/install_fonts.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/accessible_tree.h"
#include "ui/toolkit/gui.h"
#include "ui/views/frame/show_frame.h"

namespace {

using namespace tolvane;
using testsupport::thread_cpu_seconds;

class QuietBackend final : public ui::Backend {
 public:
  void submit(native::BackendRequest) override {}
  std::vector<native::BackendEvent> take_events() override { return {}; }
  native::HostFacts reveal_label() const override { return {"Show in Explorer", true, false}; }
  std::pair<std::uint8_t, std::uint8_t> target_platform() const override { return {0, 0}; }
  std::int64_t unix_now() const override { return 1'700'000'000; }
};

// A client's first question to the bridge, as a screen reader's would be: the application's children.
bool ask_as_client(sd_bus* client, const std::string& bridge_name) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const int rc = sd_bus_call_method(client, bridge_name.c_str(), "/org/a11y/atspi/accessible/root",
                                    "org.a11y.atspi.Accessible", "GetChildren", &error, &reply, "");
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  return rc >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  // The machine's own desktop must not be where the bench's bridge goes.
  unsetenv("DISPLAY");
  unsetenv("AT_SPI_BUS_ADDRESS");
  testsupport::PrivateSessionBus session;
  if (!session.ready()) {
    std::fprintf(stderr, "no dbus-daemon\n");
    return 1;
  }

  if (!model::install_repository_catalog(bench::catalog(bench::kApps))) {
    std::fprintf(stderr, "the catalog was refused\n");
    return 1;
  }
  ui::testing::create_headless_context(1920, 1200);
  ui::TextEngine engine;
  ui::install_fonts(engine, ui::testing::noto_cjk(), ui::testing::noto_arabic());
  ui::Gui gui(engine);
  ui::LauncherSetup setup;
  setup.environment = [](std::string_view) { return std::optional<std::string>(); };
  setup.system_language = []() -> const ui::LanguageCatalog& { return ui::kLanguages[0]; };
  ui::LauncherApp app = ui::new_launcher_app(std::make_unique<QuietBackend>(), ui::default_settings(), setup);
  ui::PlatformHooks hooks;

  std::unique_ptr<platform::AccessibilityBridge> bridge =
      platform::open_accessibility_bridge(nullptr, "Tolvane", [] {});
  double now = 0.0;
  std::size_t nodes = 0;
  std::size_t cards = 0;
  // One frame; with `tree` the frame also builds the tree and publishes it when a client listens.
  const auto frame = [&](bool tree) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    now += 1.0 / 60.0;
    ImGui::NewFrame();
    gui.begin_frame(now);
    ui::show_frame(app, gui, hooks, setup);
    gui.end_frame();
    ImGui::Render();
    if (tree && bridge->active()) {
      ui::AccessibleWindow shown;
      shown.name = "Tolvane";
      shown.rect = gui.screen_rect();
      platform::AccessibleTree built = ui::accessible_tree(gui.widget_log(), shown);
      nodes = built.nodes.size();
      cards = 0;
      for (const platform::AccessibleNode& node : built.nodes) cards += node.role == platform::AccessibleRole::Group;
      bridge->publish(std::move(built));
    }
  };
  // Median of the per-round extra per frame, in milliseconds.
  const auto extra = [&](const char* what) {
    std::vector<double> extras;
    for (int round = 0; round < rounds; ++round) {
      double plain = 0;
      double with = 0;
      // Alternate which kind goes first.
      for (int half = 0; half < 2; ++half) {
        const bool tree = (round + half) % 2 == 1;
        const double started = thread_cpu_seconds();
        for (int i = 0; i < frames; ++i) frame(tree);
        (tree ? with : plain) = (thread_cpu_seconds() - started) / frames * 1e3;
      }
      extras.push_back(with - plain);
      std::printf("  round %d: %.4f ms a frame without, %.4f ms with\n", round + 1, plain, with);
    }
    const testsupport::Spread s = testsupport::spread_of(extras);
    std::printf("%s: extra %.4f ms a frame (median; %.4f to %.4f), %d rounds of %d frames\n", what, s.median, s.low,
                s.high, rounds, frames);
  };

  for (int i = 0; i < 30; ++i) frame(false);
  extra("no client connected");
  if (bridge->active()) std::printf("note: the bridge was active before any client asked\n");

  sd_bus* client = testsupport::connect_to_bus([] {
    sd_bus* session_bus = nullptr;
    if (sd_bus_open_user(&session_bus) < 0) return std::string();
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    std::string address;
    if (sd_bus_call_method(session_bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", &error, &reply,
                           "") >= 0) {
      const char* text = nullptr;
      if (sd_bus_message_read(reply, "s", &text) >= 0) address = text;
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(session_bus);
    return address;
  }());
  if (client == nullptr) {
    std::fprintf(stderr, "no accessibility bus\n");
    return 1;
  }
  // Ask every connection there as a client would, until the bridge has heard one.
  char** names = nullptr;
  sd_bus_list_names(client, &names, nullptr);
  for (char** n = names; n != nullptr && *n != nullptr; ++n) {
    if ((*n)[0] == ':' && !bridge->active()) ask_as_client(client, *n);
    free(*n);
  }
  free(names);
  for (int i = 0; i < 100 && !bridge->active(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!bridge->active()) {
    std::fprintf(stderr, "the bridge never saw the client\n");
    return 1;
  }
  for (int i = 0; i < 30; ++i) frame(true);
  std::printf("%zu widgets in the log, %zu nodes in the tree, %zu cards or rows on screen of %zu apps\n",
              gui.widget_log().records().size(), nodes, cards, bench::kApps);
  extra("a client connected");
  sd_bus_flush_close_unref(client);
  bridge.reset();
  ImGui::DestroyContext();
  return 0;
}
