#pragma once
// The application state on a recording backend, with the process-wide profile state reset around
// every test, and small builders for releases and rows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../../native/tests/profile_state_fixture.h"
#include "feed/repository_list.h"
#include "model/brand_profile.h"
#include "model/version.h"
#include "testsupport/profile_state.h"
#include "testsupport/recording_backend.h"
#include "ui/app/backend_event_handler.h"
#include "ui/app/launcher_app.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/settings/settings.h"

namespace tolvane::ui::testing {

// A release with the version read from `tag`, its title "{title_prefix}{tag}", and one asset per
// file name.
inline model::Release release_with(const std::string& tag, const std::vector<std::string>& asset_names = {}) {
  model::Release release = native::tagged_release(tag);
  for (const std::string& name : asset_names) release.assets.push_back({name, 100, "https://example.test/" + name, {}});
  return release;
}

inline model::InstalledApp installed_at(const std::string& version) {
  model::InstalledApp app;
  app.version = model::parse_version(version);
  app.location = "C:\\Apps";
  return app;
}

// A user repository as the add-repository window stores it.
inline feed::RepositoryConfig example_repository() {
  feed::RepositoryConfig example;
  example.id = "example";
  example.name = {"Example", "مثال"};
  example.url = "https://127.0.0.1:8443/repo/example.json";
  example.public_key = std::string(43, 'Q') + "=";
  return example;
}

// The built-in profile without catalog override: the release-feed mode of the launcher.
inline const model::BrandProfile& feed_mode_profile() {
  static const model::BrandProfile profile = [] {
    model::BrandProfile copy = model::builtin_profile();
    copy.catalog_override = false;
    return copy;
  }();
  return profile;
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::reset_profile_state();
    set_language(kLanguages[0]);
  }
  void TearDown() override { testsupport::reset_profile_state(); }

  // Switches to the release-feed mode; call before make_app.
  static void use_feed_mode() { ASSERT_TRUE(model::set_base_profile(feed_mode_profile())); }

  // The state on a fresh recording backend; `backend` points at it for the test's checks.
  LauncherApp make_app(Settings settings = default_settings(), LauncherSetup setup = no_environment()) {
    auto recording = std::make_unique<testsupport::RecordingBackend>();
    backend = recording.get();
    return new_launcher_app(std::move(recording), std::move(settings), setup);
  }

  static LauncherSetup no_environment() {
    LauncherSetup setup;
    setup.environment = [](std::string_view) { return std::optional<std::string>(); };
    setup.system_language = []() -> const LanguageCatalog& { return kLanguages[0]; };
    return setup;
  }

  // Applies every event the backend has for this frame, like the frame logic; true when one
  // reported a change.
  bool frame(LauncherApp& app, double input_time = 100.0) {
    bool changed = false;
    for (native::BackendEvent& event : app.backend->take_events()) {
      changed = handle_backend_event(app, input_time, std::move(event)) || changed;
    }
    return changed;
  }

  std::vector<std::string> sent() { return testsupport::request_names(backend->take_requests()); }

  testsupport::RecordingBackend* backend = nullptr;
};

}  // namespace tolvane::ui::testing
