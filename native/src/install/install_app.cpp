/*
 * Installs, updates and removes one app, and returns failures as message text. install_app and
 * uninstall_app hand the app with the id "ostrel" in a catalog profile to its own installer. For
 * other apps the install path finds the expected digest, downloads the file, has the channel clear
 * it when the profile is a catalog one, and runs Windows Installer on it. InstallSystem carries
 * the parts that touch the machine, so a caller can replace them; system_install_system builds one
 * on the real registry.
 */
#include "native/install/install_app.h"

#include <system_error>
#include <utility>

#include "base/ascii.h"
#include "model/sha256sums.h"
#include "model/version.h"
#include "native/app_helpers/app_helpers.h"
#include "native/http/http.h"
#include "native/install/ostrel_install.h"
#include "native/kes_channel/channel_builds.h"
#include "native/kes_channel/download_authorization.h"
#include "native/kes_channel/ostrel_channel.h"
#include "native/log_targets.h"
#include "platform/log.h"
#include "platform/path_text.h"

namespace tolvane::native {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = log_targets::kInstall;
constexpr std::string_view kOstrelId = "ostrel";
constexpr std::string_view kChecksumsAsset = "SHA256SUMS.txt";

// Both halves matter: an app with this id in a profile without catalog_override takes the ordinary
// path.
bool is_ostrel(const model::BrandProfile& profile, const model::ProfileApp& app) {
  return app.id == kOstrelId && profile.catalog_override;
}

void log_info(const std::string& message) { platform::log(platform::LogLevel::Info, kLogTarget, message); }

std::string running_text(const model::ProfileApp& app) { return app.name + " is running. Quit it, then try again."; }

// False also covers the cases that can't be checked: nothing installed, an origin without a
// running check, or no process source. Callers take false as leave to go on.
bool runs_now(const std::optional<model::InstalledApp>& installed, const InstallSystem& system) {
  return installed && model::has_running_check(installed->origin) && system.processes &&
         system.processes->is_running(installed->location);
}

fs::path install_dir(const model::ProfileApp& app, model::PackageKind kind,
                     const std::optional<model::InstalledApp>& installed, const InstallContext& context,
                     const InstallSystem& system) {
  if (system.default_install_dir) return system.default_install_dir(app, kind, installed, context.data);
  return context.data / "Programs" / platform::utf8_path(app.id);
}

// A missing channel is an error and not a pass, so a catalog build can't go ahead unchecked.
Result<void> channel_check(const InstallBuild& build, const fs::path& dir, const InstallSystem& system) {
  if (!system.channel) return make_error(std::string(kDownloadChannelUnavailable));
  return system.channel->check_build(build, dir);
}

// The expected digest of the build's file: its own, else the release's checksum list's.
Result<std::string> expected_digest(const std::vector<model::Asset>& assets, const InstallBuild& build,
                                    const InstallEnv& env) {
  // The build's own digest wins, and then no list is fetched. Text that lower_sha256_hex gives no
  // value for is passed on unchanged.
  if (build.asset.sha256) return lower_sha256_hex(*build.asset.sha256).value_or(*build.asset.sha256);
  const std::string none = "the release publishes no checksum for " + build.asset.name +
                           ", so it can't be verified and wasn't installed. Try again later, or report it on GitHub.";
  const model::Asset* sums = nullptr;
  for (const model::Asset& asset : assets) {
    if (asset.name == kChecksumsAsset) {
      sums = &asset;
      break;
    }
  }
  if (sums == nullptr) return make_error(none);
  // There are two layers here: a failed request gives the error that asks for a retry, while an
  // empty optional counts as no published checksum, the same answer as for a list without this
  // file's name.
  Result<std::optional<std::string>> text = get_text(*env.agent, sums->url);
  if (!text) return make_error("couldn't fetch the release's checksums (" + text.error() + "). Try again");
  if (!*text) return make_error(none);
  for (const model::Sha256Entry& entry : model::parse_sha256sums(**text)) {
    if (entry.name == build.asset.name) return entry.digest;
  }
  return make_error(none);
}

Result<void> install_other_app(const model::BrandProfile& profile, const model::ProfileApp& app,
                               const model::Release& release, const InstallBuild& build, model::PackageKind kind,
                               const std::optional<model::InstalledApp>& installed, const InstallEnv& env,
                               const InstallSystem& system) {
  if (runs_now(installed, system)) return make_error(running_text(app));
  const std::string version = model::version_label(release);
  log_info(app.name + ": starting " + (installed ? "update" : "install") + " to " + version + " (" +
           std::string(package_kind_label(kind)) + ")");
  const bool catalog = profile.catalog_override;
  if (catalog) {
    // This early check stops a build the channel refuses before anything is downloaded.
    if (Result<void> ok = channel_check(build, install_dir(app, kind, installed, env.context, system), system); !ok) {
      return ok;
    }
  }
  Result<fs::path> file = verify_and_download(release.assets, build, env);
  if (!file) return make_error(file.error());
  if (catalog) {
    if (!system.channel) return make_error(std::string(kDownloadChannelUnavailable));
    // Now the downloaded file itself is judged, then the build once more with the folder worked
    // out anew, since the download may have taken a while. Either refusal returns before the
    // installer starts and leaves the file in the downloads folder.
    if (Result<void> ok = system.channel->authorize(build, *file); !ok) return ok;
    if (Result<void> ok = channel_check(build, install_dir(app, kind, installed, env.context, system), system); !ok) {
      return ok;
    }
  }
  log_info(app.name + ": download ready (" + platform::path_text(*file) + "), running installer...");
  env.progress(DownloadProgress{ProgressStage::Installing, 0, 0});

  Result<void> result;
  if (kind == model::PackageKind::Msi) {
    MsiRuntime runtime = system.msi;
    runtime.detection = system.detection();
    result = msi_install(*file, *env.control, env.progress, runtime);
  } else {
    result = make_error(std::string(package_kind_label(kind)) + " isn't supported on this system");
  }

  // The installer file is deleted only after a success, and then only if it isn't to be kept;
  // after a failure or a cancel it stays where it is.
  if (result) {
    log_info(app.name + ": successfully installed/updated to " + version);
    remove_installer_unless_kept(env.context.keep_installers, *file);
    return result;
  }
  // Cancelling is recognised by its error text, so msi_install has to return exactly
  // kDownloadCancelled for it. Callers get the replaced text and can't compare against that
  // constant for this case.
  if (result.error() == kDownloadCancelled) {
    log_info(app.name + ": installation cancelled");
    return make_error("install cancelled");
  }
  platform::log(platform::LogLevel::Error, kLogTarget, app.name + ": installation failed: " + result.error());
  return result;
}

}  // namespace

// The registry is lent as a bare pointer, so the sources must not be used after the last owner of
// the registry is gone.
DetectionSources InstallSystem::detection() const {
  DetectionSources sources;
  sources.registry = registry.get();
  sources.environment = msi.environment;
  sources.detect_ostrel = detect_ostrel;
  return sources;
}

InstallSystem system_install_system() {
  InstallSystem system;
  system.registry = std::shared_ptr<const platform::Registry>(platform::open_system_registry());
  system.channel = signed_install_channel(kes_channel());
  system.ostrel = launcher_ostrel_installer();
  // The lambda holds its own share of the registry, so it stays usable in copies that outlive this
  // InstallSystem.
  system.detect_ostrel = [registry = system.registry](const model::ProfileApp&) { return detect_ostrel(*registry); };
  system.outside_install_notice = [](const model::BrandProfile& profile, const model::ProfileApp& app,
                                     const model::InstalledApp& installed) {
    return outside_install_notice(profile, app, installed);
  };
  system.default_install_dir = [](const model::ProfileApp& app, model::PackageKind kind,
                                  const std::optional<model::InstalledApp>& installed,
                                  const fs::path& data) { return default_install_dir(app, kind, installed, data); };
  return system;
}

fs::path install_downloads_dir(const InstallContext& context) { return context.cache / "downloads"; }

Result<fs::path> verify_and_download(const std::vector<model::Asset>& assets, const InstallBuild& build,
                                     const InstallEnv& env) {
  // The name comes from the release and becomes part of a path below, so it is checked before any
  // other use.
  if (!model::is_safe_file_name(build.asset.name)) return make_error("the release has an unexpected file name");
  if (!env.agent) return make_error("secure connections aren't available on this system");
  // Having no digest ends the work here, before the transfer, so a file without a published
  // checksum is never fetched.
  Result<std::string> digest = expected_digest(assets, build, env);
  if (!digest) return make_error(digest.error());
  const fs::path target = install_downloads_dir(env.context) / platform::utf8_path(build.asset.name);
  Result<void> downloaded =
      download_file(*env.agent, build.asset.url, target, build.asset.size, *digest, *env.control, env.progress);
  if (!downloaded) return make_error(downloaded.error());
  env.progress(DownloadProgress{ProgressStage::Verifying, 0, 0});
  return target;
}

Result<void> install_app(const model::BrandProfile& profile, const model::ProfileApp& app,
                         const model::Release& release, const InstallBuild& build, model::PackageKind kind,
                         const std::optional<model::InstalledApp>& installed, const InstallEnv& env,
                         const InstallSystem& system) {
  if (is_ostrel(profile, app)) {
    // The separate installer gets neither kind nor system, so the running check, channel checks
    // and installer cleanup of install_other_app don't happen on this path.
    if (!system.ostrel) return make_error(app.name + " can't be installed from here");
    return system.ostrel->install(app, release, build, installed, env);
  }
  return install_other_app(profile, app, release, build, kind, installed, env, system);
}

Result<void> uninstall_app(const model::BrandProfile& profile, const model::ProfileApp& app,
                           const model::InstalledApp& installed, const JobControl& control,
                           const ProgressCallback& progress, const InstallSystem& system) {
  if (is_ostrel(profile, app)) {
    if (!system.ostrel) return make_error(app.name + " can't be removed from here");
    return system.ostrel->uninstall(installed);
  }
  // This refusal comes before the running check, so the user isn't told to quit an app that can't
  // be removed here anyway.
  if (installed.origin == model::InstallOrigin::SystemBinary) {
    return make_error(app.name + " was installed outside the launcher. Update or remove it the way it was installed.");
  }
  if (runs_now(installed, system)) return make_error(running_text(app));
  if (installed.origin == model::InstallOrigin::WindowsInstaller) {
    MsiRuntime runtime = system.msi;
    runtime.detection = system.detection();
    return msi_uninstall(app, control, progress, runtime);
  }
  return make_error(std::string(model::origin_label(installed.origin).value_or("this installation")) +
                    " can't be removed from here");
}

void remove_installer_unless_kept(bool keep, const fs::path& file) {
  if (keep) return;
  // With the error_code overload a failed delete doesn't throw. The error is dropped, because a
  // leftover file doesn't undo the install.
  std::error_code ignored;
  fs::remove(file, ignored);
}

}  // namespace tolvane::native
