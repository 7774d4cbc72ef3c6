#pragma once
// The display state of an app row, and whether this computer has a download for it.

#include <cstdint>
#include <string>
#include <vector>

#include "model/asset_choice.h"
#include "model/version.h"
#include "ui/app/app_row.h"

namespace tolvane::ui {

using model::AppState;

// The package kinds looked for on a system when no preference applies.
std::vector<model::PackageKind> default_package_kinds(model::HostOs os);

// UpToDate, UpdateAvailable and Installed.
bool is_installed_state(AppState state);

// The state a row shows. `platform_os` and `platform_arch` are this computer's HostPlatform bytes.
// While installs are supported, a row the installed-app scan has not reported yet is Checking.
AppState app_state(const AppRow& row, std::uint8_t platform_os, std::uint8_t platform_arch, bool installs_supported);

// True when the latest release has a download for this computer: the channel's verdict when it
// gave one, else an asset of the system's default package kinds named after the app.
bool platform_asset_available(const AppRow& row, std::uint8_t platform_os, std::uint8_t platform_arch);

// The package kinds looked for on a system when no preference applies.
std::vector<model::PackageKind> default_package_kinds(model::HostOs os);

// The names an app's asset files may begin with: its id, then its aliases.
std::vector<std::string> asset_app_names(const model::ProfileApp& app);

// The latest release's asset for this computer among the system's default package kinds, by file
// name alone; null when there is none or the system is unsupported.
const model::Asset* platform_asset(const AppRow& row, std::uint8_t platform_os, std::uint8_t platform_arch);

}  // namespace tolvane::ui
