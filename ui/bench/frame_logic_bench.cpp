// The logic step with a search keystroke over a catalog of 512 apps: each frame applies a full
// batch of backend events (a release check and an installation report for every app), then
// finds the library's apps for the next prefix of a typed query, and prints the calling thread's
// CPU time a frame takes: the median and spread over rounds. Beside it, the logic step when every
// check brings the release the row already holds (a refresh where nothing was published), and one
// read of every row's state after the step, as each view that lists the rows makes.
//
// frame_logic_bench [frames [rounds]]

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_catalog.h"
#include "model/brand_profile.h"
#include "model/version.h"
#include "testsupport/bench_timing.h"
#include "ui/app/app_search.h"
#include "ui/app/app_state.h"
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
    model::InstalledApp installed;
    installed.version = model::parse_version("1.0.0");
    installed.location = "C:\\Apps";
    batch.push_back(native::event::InstalledChanged{app_id(i), std::move(installed)});
    model::Release release;
    release.tag = "2.0." + std::to_string(turn % 7);
    release.name = release.tag;
    release.version = model::parse_version(release.tag);
    release.assets.push_back(
        {app_id(i) + "-" + release.tag + "-windows-x64.msi", 100, "https://example.test/a.msi", {}});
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

using testsupport::thread_cpu_seconds;

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  if (!model::install_repository_catalog(catalog())) {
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
  std::size_t updates = 0;
  double logic = 0.0;
  double search = 0.0;
  double reads = 0.0;
  // `same` hands every frame the releases of the first one.
  const auto run = [&](int count, bool same) {
    for (int i = 0; i < count; ++i) backend.batches.push_back(full_batch(same ? 0 : i));
    logic = search = reads = 0.0;
    for (int i = 0; i < count; ++i) {
      frame.input_time = i / 60.0;
      const double before = thread_cpu_seconds();
      ui::update_frame(app, frame, hooks);
      const double between = thread_cpu_seconds();
      app.search_query = typed.substr(0, 1 + static_cast<std::size_t>(i) % typed.size());
      // What the library asks of the search on a keystroke: the apps the query finds.
      found += app.app_search.shared_matches(app.profile, app.search_query)->places.size();
      const double searched = thread_cpu_seconds();
      for (const ui::AppRow& row : app.apps) {
        updates += ui::app_state(row, app.platform_os, app.platform_arch, app.installs_supported) ==
                   ui::AppState::UpdateAvailable;
      }
      logic += between - before;
      search += searched - between;
      reads += thread_cpu_seconds() - searched;
    }
  };
  run(10, false);  // warms the catalogs and allocations
  std::vector<double> frame_ms;
  std::vector<double> logic_ms;
  std::vector<double> search_ms;
  std::vector<double> same_ms;
  std::vector<double> reads_ms;
  // The two kinds of batch alternate, round by round.
  for (int round = 0; round < rounds; ++round) {
    run(frames, false);
    frame_ms.push_back((logic + search) / frames * 1e3);
    logic_ms.push_back(logic / frames * 1e3);
    search_ms.push_back(search / frames * 1e3);
    reads_ms.push_back(reads / frames * 1e3);
    run(frames, true);
    same_ms.push_back(logic / frames * 1e3);
  }
  const auto print = [](const char* what, const std::vector<double>& values) {
    const testsupport::Spread spread = testsupport::spread_of(values);
    std::printf("  %-20s %.3f ms  [%.3f – %.3f]\n", what, spread.median, spread.low, spread.high);
  };
  std::printf(
      "over %zu apps, %zu events a frame, %d frames a round, %d rounds (%zu hits): thread CPU per frame,"
      " median [lowest – highest] of the rounds\n",
      kApps, 2 * kApps, frames, rounds, found);
  print("whole step", frame_ms);
  print("logic step", logic_ms);
  print("search keystroke", search_ms);
  print("logic, same releases", same_ms);
  std::printf("one read of every row's state (%zu updates seen):\n", updates);
  print("state reads", reads_ms);
  return 0;
}
