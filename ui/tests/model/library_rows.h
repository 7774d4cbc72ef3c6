#pragma once
// Library test data: a profile of any number of apps (with details and icons borrowed from the
// built-in apps) and a chain builder for rows in every state the backend can report.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_test_fixture.h"
#include "model/brand_profile.h"
#include "model/profile_lookup.h"
#include "ui/app/app_row.h"

namespace tolvane::ui::testing {

// `count` apps named after the built-in ones ("Photo", "Vector" … then "Photo 2" …), with ids
// "app01" …, each with a details entry and the built-in app's icon.
inline model::BrandProfile library_profile(std::size_t count, bool catalog_override = false) {
  const model::BrandProfile& builtin = model::builtin_profile();
  model::BrandProfile profile = builtin;
  profile.apps.clear();
  profile.details.clear();
  profile.icons.clear();
  profile.catalog_override = catalog_override;
  for (std::size_t i = 0; i < count; ++i) {
    const model::ProfileApp& model = builtin.apps[i % builtin.apps.size()];
    model::ProfileApp app = model;
    const std::string number = std::to_string(i + 1);
    app.id = (number.size() < 2 ? "app0" : "app") + number;
    if (i >= builtin.apps.size()) app.name.append(" ").append(std::to_string(i / builtin.apps.size() + 1));
    app.aliases.clear();
    app.is_new = 0;
    profile.apps.push_back(app);
    model::ProfileDetails details;
    details.id = app.id;
    details.category = app.category;
    profile.details.push_back(details);
    for (const model::ProfileIcon& icon : builtin.icons) {
      if (icon.id == model.id) {
        model::ProfileIcon copy = icon;
        copy.id = app.id;
        copy.uri = "bytes://library-test/" + app.id + ".svg";
        profile.icons.push_back(copy);
      }
    }
  }
  return profile;
}

// Asset file names of the app for Windows on x64.
inline std::vector<std::string> windows_assets(const std::string& id, const std::string& version) {
  return {id + "-" + version + "-windows-x64.msi", id + "-" + version + "-windows-x64-portable.zip"};
}

// A row written as a chain: RowOf(app).found("1.2.0").at("1.0.0").downloading(12, 30).
class RowOf {
 public:
  explicit RowOf(const model::ProfileApp& app) : row_(new_app_row(model::active_profile(), app)) {
    row_.install_state_known = true;
  }

  RowOf& unscanned() {
    return change([](AppRow& r) { r.install_state_known = false; });
  }
  RowOf& found(const std::string& version, std::optional<std::int64_t> published_at = 1'690'000'000,
               std::optional<std::vector<std::string>> assets = std::nullopt) {
    model::Release release = release_with(version, assets.value_or(windows_assets(row_.id(), version)));
    for (model::Asset& asset : release.assets) asset.size = 30u << 20;
    release.published_at = published_at;
    release.html_url = "https://example.test/" + row_.id() + "/releases/" + version;
    return change([&](AppRow& r) { r.check = native::CheckFound{release}; });
  }
  RowOf& offline(const std::string& reason) {
    return change([&](AppRow& r) { r.check = native::CheckNotAvailable{reason}; });
  }
  RowOf& faulted(native::CheckFault fault) {
    return change([&](AppRow& r) { r.check = native::CheckNotAvailable{"reason", fault}; });
  }
  RowOf& coming_soon() {
    return change([](AppRow& r) { r.check = native::CheckComingSoon{}; });
  }
  RowOf& at(const std::string& version) {
    return change([&](AppRow& r) { r.installed = installed_at(version); });
  }
  RowOf& job(native::ProgressStage stage, std::uint64_t done = 0, std::uint64_t total = 0) {
    return change([&](AppRow& r) { r.progress = native::DownloadProgress{stage, done, total}; });
  }
  RowOf& downloading(std::uint64_t done_mb, std::uint64_t total_mb) {
    return job(native::ProgressStage::Downloading, done_mb << 20, total_mb << 20);
  }
  RowOf& partial(std::uint64_t bytes, std::uint64_t total) {
    return change([&](AppRow& r) { r.partial_download = {true, bytes, total}; });
  }
  RowOf& blocked(std::uint8_t value, std::vector<std::pair<std::string, std::string>> notices = {}) {
    return change([&](AppRow& r) { r.channel_builds = ChannelBuildState{std::move(notices), value}; });
  }
  RowOf& kept() {
    return change([](AppRow& r) { r.installer_kept = true; });
  }

  operator AppRow() const { return row_; }  // NOLINT: the chain ends where a row is wanted
  AppRow row() const { return row_; }

 private:
  template <typename F>
  RowOf& change(F f) {
    f(row_);
    return *this;
  }
  AppRow row_;
};

// The active profile's app with this id.
inline const model::ProfileApp& profile_app(std::string_view id) {
  const model::ProfileApp* app = model::find_profile_app(*model::active_profile(), id);
  EXPECT_NE(app, nullptr) << id;
  return *app;
}

// A test on a library profile of `count` apps without catalog override, every row scanned and
// not installed, nothing checked.
class LibraryTest : public AppTest {
 protected:
  void use_library(std::size_t count, bool catalog_override = false) {
    static std::vector<std::unique_ptr<model::BrandProfile>> profiles;  // kept: rows point into them
    profiles.push_back(std::make_unique<model::BrandProfile>(library_profile(count, catalog_override)));
    ASSERT_TRUE(model::set_base_profile(*profiles.back()));
    app.emplace(make_app());
    for (AppRow& row : app->apps) row.install_state_known = true;
  }
  AppRow& row(std::size_t index) { return app->apps.at(index); }
  const model::ProfileApp& app_at(std::size_t index) { return *app->apps.at(index).app; }
  void set(std::size_t index, const AppRow& value) { app->apps.at(index) = value; }

  std::optional<LauncherApp> app;
};

}  // namespace tolvane::ui::testing
