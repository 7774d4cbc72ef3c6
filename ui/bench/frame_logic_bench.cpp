// The logic step with a search keystroke over a catalog of 512 apps: each frame applies a full
// batch of backend events (a release check and an installation report for every app), then
// searches for the next prefix of a typed query, and prints the CPU time a frame takes.
//
// frame_logic_bench [frames]

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_catalog.h"
#include "model/brand_profile.h"
#include "model/version.h"
#include "ui/app/app_search.h"
#include "ui/app/frame_logic.h"
#include "ui/app/launcher_app.h"
#include "ui/settings/settings.h"

namespace {

using namespace tolvane;

using bench::app_id;
using bench::catalog;
using bench::kApps;

// A release check and an installation report for every app; the release changes with `turn`.
std::vector<native::BackendEvent> full_batch(std::int64_t turn) {
    std::vector<native::BackendEvent> batch;
    batch.reserve(2 * kApps);
    for (std::size_t i = 0; i < kApps; ++i) {
      native::InstalledApp installed;
      installed.version = native::parse_version("1.0.0");
      installed.location = "C:\\Apps";
      batch.push_back(native::event::InstalledChanged{app_id(i), std::move(installed)});
      native::Release release;
      release.tag = "2.0." + std::to_string(turn % 7);
      release.name = release.tag;
      release.version = native::parse_version(release.tag);
      release.assets.push_back({app_id(i) + "-" + release.tag + "-windows-x64.msi", 100, "https://example.test/a.msi", {}});
      batch.push_back(native::event::AppCheck{native::CheckFound{std::move(release)}, app_id(i), false});
    }
    return batch;
}

// Hands out batches made before the timing starts; the clock moves one second a frame.
class BatchBackend final : public ui::Backend {
 public:
  void submit(native::BackendRequest) override {}
  std::vector<native::BackendEvent> take_events() override {
    ++now_;
    if (batches.empty()) return {};
    std::vector<native::BackendEvent> batch = std::move(batches.back());
    batches.pop_back();
    return batch;
  }
  native::HostFacts reveal_label() const override { return {"Show in Explorer", true, false}; }
  std::pair<std::uint8_t, std::uint8_t> target_platform() const override { return {0, 0}; }
  std::int64_t unix_now() const override { return now_; }

  std::vector<std::vector<native::BackendEvent>> batches;  // taken from the back

 private:
  std::int64_t now_ = 1'700'000'000;
};

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
  if (!native::install_repository_catalog(catalog())) {
    std::fprintf(stderr, "the catalog was refused\n");
    return 1;
  }
  ui::LauncherSetup setup;
  setup.environment = [](std::string_view) { return std::optional<std::string>(); };
  setup.system_language = []() -> const ui::LanguageCatalog& { return ui::kLanguages[0]; };
  auto owned = std::make_unique<BatchBackend>();
  BatchBackend& backend = *owned;
  ui::LauncherApp app = ui::new_launcher_app(std::move(owned), ui::default_settings(), setup);
  ui::PlatformHooks hooks;
  hooks.notify_desktop = [](const std::string&, const std::string&) {};
  hooks.request_quit = [] {};
  ui::FrameEnvironment frame;
  frame.system_language = &ui::kLanguages[0];
  frame.repaint_after = [](double) {};

  const std::string typed = "photo layers";
  std::size_t found = 0;
  double logic = 0.0;
  double search = 0.0;
  const auto run = [&](int count) {
    for (int i = 0; i < count; ++i) backend.batches.push_back(full_batch(i));
    logic = search = 0.0;
    for (int i = 0; i < count; ++i) {
      frame.input_time = i / 60.0;
      const double before = cpu_seconds();
      ui::update_frame(app, frame, hooks);
      const double between = cpu_seconds();
      app.search_query = typed.substr(0, 1 + static_cast<std::size_t>(i) % typed.size());
      found += app.app_search.keywords(app.search_query).size();
      logic += between - before;
      search += cpu_seconds() - between;
    }
  };
  run(10);  // warms the catalogs and allocations
  run(frames);
  std::printf("over %zu apps, %zu events a frame: %.3f ms CPU per frame (logic step %.3f ms, search keystroke %.3f ms; %zu hits)\n",
              kApps, 2 * kApps, (logic + search) / frames * 1e3, logic / frames * 1e3, search / frames * 1e3, found);
  return 0;
}
