/*
 * Decides how an installed app is started, which folder an installation goes to, what to tell the
 * user about an app installed by other means, and which processor the machine has. launch_app
 * turns an installation record into one command and hands it to the Shell, whose sandbox answer
 * decides whether that command is routed to the host. The remaining functions only compute values
 * from the lookups passed to them and keep nothing between calls. Where a folder or variable can't
 * be read they fall back to a default instead of reporting an error.
 */
#include "native/app_helpers/app_helpers.h"

#include <system_error>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"
#include "model/profile_lookup.h"
#include "platform/environment.h"
#include "platform/known_folders.h"
#include "platform/path_text.h"

namespace tolvane::native {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOstrelId = "ostrel";

// Both halves are needed: in a profile without a catalog override, an app with this id is started
// and described like any other.
bool is_catalog_ostrel(const model::BrandProfile& profile, std::string_view id) {
  return id == kOstrelId && profile.catalog_override;
}

platform::Command command_for(fs::path program, std::vector<std::string> args) {
  platform::Command command;
  command.program = std::move(program);
  for (std::string& arg : args) command.args.emplace_back(std::move(arg));
  return command;
}

// The program on the host system: through "flatpak-spawn --host" inside a sandbox, started in its
// own folder when it is named with one.
platform::Command host_command(const fs::path& program, bool sandboxed) {
  // In a sandbox "flatpak" becomes "flatpak-spawn --host flatpak". Arguments a caller appends
  // later therefore reach the inner program, which is how launch_app adds "run" and the app id.
  platform::Command command =
      sandboxed ? command_for("flatpak-spawn", {"--host", platform::path_text(program)}) : command_for(program, {});
  // A bare name such as "flatpak" has no parent path, so its working folder stays unset.
  if (program.has_parent_path()) command.working_folder = program.parent_path();
  return command;
}

// The fallback covers both an empty function and a lookup that fails.
fs::path folder_or(const std::function<Result<fs::path>()>& lookup, const fs::path& fallback) {
  if (lookup) {
    if (Result<fs::path> folder = lookup()) return *folder;
  }
  return fallback;
}

// The first folder of PATH that holds a file of exactly this name.
bool on_path(std::string_view name, const platform::EnvironmentLookup& environment) {
  const std::optional<std::string> path = environment("PATH");
  if (!path) return false;
  constexpr char kListSeparator = fs::path::preferred_separator == '\\' ? ';' : ':';
  std::string_view rest = *path;
  while (true) {
    // For the last entry `end` is npos, so substr takes the whole rest; that folder is still
    // examined before the loop gives up.
    const std::size_t end = rest.find(kListSeparator);
    const std::string_view folder = rest.substr(0, end);
    // An empty entry would join to a bare relative name and match a file in the current folder.
    if (!folder.empty()) {
      // With an error code, a folder that can't be read counts as not holding the file and the
      // search goes on.
      std::error_code ec;
      if (fs::is_regular_file(platform::utf8_path(folder) / platform::utf8_path(name), ec)) return true;
    }
    if (end == std::string_view::npos) return false;
    rest.remove_prefix(end + 1);
  }
}

}  // namespace

// The order of the branches matters: the catalog's own app is started directly from its location
// whatever origin its record has. The last branch takes the origins not named before it.
Result<void> launch_app(const model::BrandProfile& profile, const model::ProfileApp& app,
                        const model::InstalledApp& installation, Shell& shell) {
  const auto start = [&](platform::Command command) { return shell.start(std::move(command)); };
  const auto sandboxed = [&] { return shell.inside_flatpak(); };

  Result<void> started;
  if (is_catalog_ostrel(profile, app.id)) {
    started = start(command_for(platform::utf8_path(installation.location), {}));
  } else if (installation.origin == model::InstallOrigin::ApplicationsFolder) {
    // The location goes to explorer as an argument, unconverted, and isn't checked for existence
    // as in the last branch.
    started = start(command_for("explorer", {installation.location}));
  } else if (installation.origin == model::InstallOrigin::Flatpak) {
    platform::Command command = host_command("flatpak", sandboxed());
    command.args.emplace_back("run");
    command.args.emplace_back(model::app_id_lookup(profile, app.id));
    started = start(std::move(command));
  } else {
    const fs::path program = platform::utf8_path(installation.location);
    std::error_code ec;
    const fs::file_type type = fs::status(program, ec).type();
    // status follows links, so a link whose target is gone reads as not_found; none means the
    // query itself failed.
    if (type == fs::file_type::not_found || type == fs::file_type::none) {
      return make_error(app.name + " isn't where it was installed (" + installation.location + ")");
    }
    started = start(host_command(program, sandboxed()));
  }
  if (!started) return make_error("Couldn't open " + app.name + ": " + started.error());
  return {};
}

InstallFolders system_install_folders() { return {platform::local_app_data_folder, platform::user_profile_folder}; }

// A known installation wins over the package kind, so an update goes where the app already is.
fs::path default_install_dir(const model::ProfileApp& app, model::PackageKind kind,
                             const std::optional<model::InstalledApp>& installed, const fs::path& data_root,
                             const InstallFolders& folders) {
  if (installed) return platform::utf8_path(installed->location);
  switch (kind) {
    case model::PackageKind::Msi:
      return folder_or(folders.local_app_data, data_root) / "Programs" / platform::utf8_path(app.name);
    case model::PackageKind::Dmg:
      return "/Applications";
    case model::PackageKind::AppImage:
      return folder_or(folders.profile, data_root) / "Applications";
    case model::PackageKind::Deb:
    case model::PackageKind::Rpm:
      return "/usr";
    case model::PackageKind::PortableZip:
    case model::PackageKind::Flatpak:
    case model::PackageKind::TarGz:
      break;
  }
  // Portable archives, Flatpak and tarballs end here, for example {data_root}/apps/{app id}.
  return data_root / "apps" / platform::utf8_path(app.id);
}

std::optional<std::string> outside_install_notice(const model::BrandProfile& profile, const model::ProfileApp& app,
                                                  const model::InstalledApp& installation,
                                                  const platform::EnvironmentLookup& environment) {
  if (is_catalog_ostrel(profile, app.id)) return std::nullopt;
  if (installation.origin == model::InstallOrigin::SystemBinary) {
    return app.name + " was installed outside the launcher. Update or remove it the way it was installed.";
  }
  if (installation.origin != model::InstallOrigin::ArchPackage) return std::nullopt;
  const std::string package = installation.package.value_or(app.id);
  std::string command;
  // The order is the preference: with both helpers on PATH the text names paru.
  for (std::string_view helper : {"paru", "yay"}) {
    if (on_path(helper, environment)) {
      command = std::string(helper) + " -S " + package;
      break;
    }
  }
  // Without a helper the sentence still reads on: "Update it with your AUR helper (for example:
  // yay -S foo)".
  if (command.empty()) command = "your AUR helper (for example: yay -S " + package + ")";
  return app.name + " was installed from the AUR (" + package + "). Update it with " + command;
}

model::HostPlatform host_platform(const platform::EnvironmentLookup& environment) {
  // Windows sets this variable only for a 32-bit process on a 64-bit system, where
  // PROCESSOR_ARCHITECTURE would name the emulated processor; hence it is asked first.
  std::optional<std::string> value = environment("PROCESSOR_ARCHITEW6432");
  if (!value || !is_valid_utf8(*value)) value = environment("PROCESSOR_ARCHITECTURE");
  // Whatever isn't "arm64" in some letter case, a missing value included, is reported as X64.
  const bool arm64 = value && is_valid_utf8(*value) && equals_ignoring_ascii_case(*value, "arm64");
  return model::HostPlatform{model::HostOs::Windows, arm64 ? model::HostArch::Arm64 : model::HostArch::X64};
}

}  // namespace tolvane::native
