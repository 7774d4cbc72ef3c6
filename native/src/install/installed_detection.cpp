/*
 * Works out whether an app is installed, where, and at which version. Under a profile with a
 * catalog override, one app id goes to its own detector. Otherwise the launcher's manifest record
 * wins while its path still exists, and failing that the Windows Uninstall registry is searched.
 * That search keeps entries by exact publisher and name, then looks for an executable under App
 * Paths and after that in likely folders. Missing keys, unreadable values and file system errors
 * count as not found, so callers get an empty result and no error.
 */
#include "native/install/installed_detection.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "model/version.h"
#include "platform/environment.h"
#include "platform/path_text.h"

namespace tolvane::native {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr std::string_view kAppPathsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr std::string_view kOstrelId = "ostrel";

struct Place {
  platform::Hive hive;
  platform::RegistryView view;
};
// The order matters: an entry whose subkey name was already found is skipped, so the 64-bit
// machine view wins over the 32-bit one, and machine entries win over the current user's.
constexpr Place kPlaces[] = {
    {platform::Hive::LocalMachine, platform::RegistryView::Bits64},
    {platform::Hive::LocalMachine, platform::RegistryView::Bits32},
    {platform::Hive::CurrentUser, platform::RegistryView::Default},
};

std::optional<std::string> read_text(const platform::RegistryKey& key, std::string_view name) {
  Result<std::string> text = key.read_text(name);
  if (!text) return std::nullopt;
  return std::move(*text);
}

// The file system can tell something about the path (a file or a folder, links followed).
bool path_exists(const fs::path& path) {
  if (path.empty()) return false;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  return !ec && fs::exists(status);
}

// The id comes first, so for id "a" with alias "b" App Paths is asked for a.exe before b.exe.
std::vector<std::string> base_names(const model::ProfileApp& app) {
  std::vector<std::string> names{app.id};
  names.insert(names.end(), app.aliases.begin(), app.aliases.end());
  return names;
}

// Goes on past a value that names a missing file, so a stale registration doesn't hide a good one
// under the next view or name.
std::optional<fs::path> app_paths_executable(const model::ProfileApp& app, const platform::Registry& registry) {
  for (const std::string& base : base_names(app)) {
    std::string key_path(kAppPathsKey);
    key_path += base;
    key_path += ".exe";
    for (const platform::RegistryView view : {platform::RegistryView::Bits64, platform::RegistryView::Bits32}) {
      auto key = registry.open_key(platform::Hive::LocalMachine, key_path, view);
      if (!key) continue;
      std::optional<std::string> value = read_text(**key, "");
      if (!value) continue;
      // The registered path may be wrapped in quotes, which are no part of it. The empty tests
      // stop the loops on a value made of quotes alone.
      std::string_view text = *value;
      while (!text.empty() && text.front() == '"') text.remove_prefix(1);
      while (!text.empty() && text.back() == '"') text.remove_suffix(1);
      fs::path candidate = platform::utf8_path(text);
      if (path_exists(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

// Collects the candidates first and returns the first that exists, so their order is the priority:
// the registered install location, then under each Program Files root the app's name before its
// uninstall names, and in each folder the id before the aliases.
std::optional<fs::path> folder_executable(const model::ProfileApp& app,
                                          const std::optional<std::string>& install_location,
                                          const platform::EnvironmentLookup& environment) {
  std::vector<fs::path> folders;
  if (install_location) folders.push_back(platform::utf8_path(*install_location));
  // In a 32-bit process ProgramFiles points at the x86 folder, and ProgramW6432 still names the
  // 64-bit one. Where two variables name the same folder, some candidates are just tested twice.
  for (const char* variable : {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)"}) {
    const std::optional<std::string> root = environment ? environment(variable) : std::nullopt;
    if (!root) continue;
    const fs::path base = platform::utf8_path(*root);
    folders.push_back(base / platform::utf8_path(app.name));
    for (const std::string& alt : app.uninstall_names) folders.push_back(base / platform::utf8_path(alt));
  }
  std::vector<fs::path> candidates;
  for (const fs::path& folder : folders) {
    std::vector<fs::path> here = exe_candidates(folder, app.id, app.aliases);
    candidates.insert(candidates.end(), here.begin(), here.end());
  }
  for (fs::path& candidate : candidates) {
    if (path_exists(candidate)) return std::move(candidate);
  }
  return std::nullopt;
}

// The whole text must match, case included: "Name 2.1" doesn't match an app called "Name" unless
// its uninstall names list that text.
bool names_app(const model::ProfileApp& app, std::string_view display_name) {
  if (display_name == app.name) return true;
  return std::find(app.uninstall_names.begin(), app.uninstall_names.end(), display_name) != app.uninstall_names.end();
}

}  // namespace

// Only builds paths and doesn't look at the disk. Folder F with first "app" and further "tool"
// gives F/app.exe, then F/tool.exe.
std::vector<fs::path> exe_candidates(const fs::path& folder, const std::optional<std::string>& first,
                                     const std::vector<std::string>& further) {
  std::vector<fs::path> paths;
  const auto add = [&](const std::string& name) {
    std::string file = name;
    file += ".exe";
    paths.push_back(folder / platform::utf8_path(file));
  };
  if (first) add(*first);
  for (const std::string& name : further) add(name);
  return paths;
}

// Returns at most one product per subkey name. A null registry gives an empty list, and a place or
// entry that can't be opened is passed over so that the rest are still read.
std::vector<InstalledProduct> find_installed_products(const model::ProfileApp& app, const DetectionSources& sources) {
  std::vector<InstalledProduct> found;
  if (sources.registry == nullptr) return found;
  const platform::Registry& registry = *sources.registry;
  for (const Place& place : kPlaces) {
    auto uninstall = registry.open_key(place.hive, kUninstallKey, place.view);
    if (!uninstall) continue;
    Result<platform::RegistryNames> names = (*uninstall)->subkey_names();
    if (!names) continue;
    for (const std::string& name : names->names) {
      std::string path(kUninstallKey);
      path += '\\';
      path += name;
      auto entry = registry.open_key(place.hive, path, place.view);
      if (!entry) continue;
      const std::string display_name = read_text(**entry, "DisplayName").value_or(std::string());
      const std::optional<std::string> publisher = read_text(**entry, "Publisher");
      // A display name alone could belong to another maker's program, so the publisher must match
      // as well, and an entry without one is skipped.
      if (!publisher || *publisher != kMakerPublisher || !names_app(app, display_name)) continue;
      const bool listed = std::any_of(found.begin(), found.end(),
                                      [&](const InstalledProduct& product) { return product.key_name == name; });
      if (listed) continue;

      InstalledProduct product;
      product.key_name = name;
      if (std::optional<std::string> version = read_text(**entry, "DisplayVersion")) {
        product.version = model::parse_version(*version);
      }
      std::optional<std::string> location = read_text(**entry, "InstallLocation");
      // An empty location would give a relative candidate such as app.exe, which would be looked
      // up in the current folder.
      if (location && location->empty()) location.reset();
      // App Paths is searched by the app's names, not by this entry, so two products of one app
      // can report the same executable.
      product.executable = app_paths_executable(app, registry);
      if (!product.executable) product.executable = folder_executable(app, location, sources.environment);
      found.push_back(std::move(product));
    }
  }
  // Products without a version go before those with one and keep the order in which they were
  // found. installed_product_version reports the front entry, so this order decides which product
  // the caller sees.
  std::stable_sort(found.begin(), found.end(), [](const InstalledProduct& a, const InstalledProduct& b) {
    if (!a.version || !b.version) return !a.version && b.version;
    return model::compare_versions(*a.version, *b.version);
  });
  return found;
}

std::optional<model::InstalledApp> installed_product_version(const model::ProfileApp& app,
                                                             const DetectionSources& sources) {
  std::vector<InstalledProduct> products = find_installed_products(app, sources);
  if (products.empty()) return std::nullopt;
  InstalledProduct& first = products.front();
  model::InstalledApp installed;
  // Without an executable the app's name stands in, so a location isn't always a path.
  installed.location = first.executable ? platform::path_text(*first.executable) : app.name;
  installed.package = std::move(first.key_name);
  installed.version = std::move(first.version);
  installed.origin = model::InstallOrigin::WindowsInstaller;
  return installed;
}

std::optional<model::InstalledApp> detect_installed_version(const model::BrandProfile& profile,
                                                            const model::ProfileApp& app,
                                                            const model::Manifest& manifest,
                                                            const DetectionSources& sources) {
  // This branch never falls through to the manifest or the registry: with no detector set, the app
  // counts as not installed.
  if (profile.catalog_override && app.id == kOstrelId) {
    return sources.detect_ostrel ? sources.detect_ostrel(app) : std::nullopt;
  }
  if (auto record = manifest.apps.find(app.id); record != manifest.apps.end()) {
    // A record whose path is gone is ignored, and the registry gets the question instead.
    if (path_exists(record->second.path)) {
      model::InstalledApp installed;
      installed.location = platform::path_text(record->second.path);
      installed.version = model::parse_version(record->second.version);
      installed.origin = model::InstallOrigin::Launcher;
      return installed;
    }
  }
  return installed_product_version(app, sources);
}

}  // namespace tolvane::native
