/*
 * Runs one install, update or uninstall job from start to finish and brings the shared
 * BackendState up to date. install_job picks run_install or run_uninstall, each of which gives an
 * Outcome with the text to show. It then detects afresh what is on the machine and publishes that
 * through the installed map and events. An install needs its release to be in state.releases
 * beforehand; nothing here fetches it.
 */
#include "native/install/install_job.h"

#include <utility>

#include "model/release_display.h"
#include "model/version.h"
#include "native/jobs/progress_report.h"
#include "native/log_targets.h"
#include "native/runtime/child_process.h"
#include "platform/log.h"

namespace tolvane::native {

namespace {

constexpr std::string_view kBackendTarget = log_targets::kBackend;

struct Outcome {
  bool error = false;
  std::string text;
};

Outcome failure(std::string text) { return {true, std::move(text)}; }

// Takes the app's entry out of the manifest and rewrites installed.json only when there was one.
// The lock stays held while the file is written, so that two jobs never write it at once.
Result<void> forget_manifest_entry(BackendState& state, const std::string& app_id, const UserDirs& dirs) {
  return state.manifest.with([&](model::Manifest& manifest) -> Result<void> {
    if (manifest.apps.erase(app_id) == 0) return {};
    return save_manifest(manifest, manifest_file(dirs));
  });
}

Outcome run_uninstall(const InstallJob& job, const std::optional<model::InstalledApp>& installed,
                      const InstallSystem& system) {
  job.state->events.push(event::Progress{DownloadProgress{ProgressStage::Removing, 0, 0}, job.app.id});
  if (!installed) return failure(job.app.name + " isn't installed");
  Result<void> removed =
      uninstall_app(*job.profile, job.app, *installed, *job.control, push_progress(job.state, job.app.id), system);
  if (!removed) return failure(removed.error());
  // A failed write here is dropped: the app is gone whatever the file says.
  (void)forget_manifest_entry(*job.state, job.app.id, job.dirs);
  return {false, job.app.name + " was removed"};
}

Outcome run_install(const InstallJob& job, const std::optional<model::InstalledApp>& installed,
                    const std::optional<model::Record>& record, const InstallSystem& system) {
  const model::ProfileApp& app = job.app;
  // The preference counts only for catalog profiles; for others the file is deleted after a
  // successful install whatever the user chose.
  const bool keep_installers = job.profile->catalog_override && job.preferences.keep_installers;
  // A notice from this hook ends the job before any release lookup or download, and its text
  // becomes the failure message.
  if (installed && system.outside_install_notice) {
    if (std::optional<std::string> notice = system.outside_install_notice(*job.profile, app, *installed)) {
      return failure(*notice);
    }
  }
  if (!job.http) return failure("secure connections aren't available on this system");
  if (job.platform.os == model::HostOs::Unsupported) return failure("this system isn't supported");
  // The release is copied out, so the lock isn't held during the download and a change to the map
  // can't alter the release halfway.
  const std::optional<model::Release> release =
      job.state->releases.with([&](const auto& releases) -> std::optional<model::Release> {
        auto found = releases.find(app.id);
        if (found == releases.end()) return std::nullopt;
        return found->second;
      });
  if (!release) return failure("the latest release hasn't been found yet. Check for updates first.");
  const std::optional<InstallBuild> build =
      resolve_install_build(*job.profile, app, *release, job.platform, job.preferences.preferred_kinds, installed,
                            record, channel_build_lookup(system.channel));
  if (!build) {
    return failure(app.name + " " + model::release_display_text(*job.profile, app, *release) + " has no download for " +
                   platform_label(job.platform));
  }

  InstallEnv env{job.http, InstallContext{job.dirs.data, job.dirs.cache, keep_installers}, job.control,
                 report_progress(job.state, app.id)};
  Result<void> result = install_app(*job.profile, app, *release, *build, build->kind, installed, env, system);
  if (!result) {
    // kDownloadPaused doesn't say why the transfer stopped; the job's control value does. A pause
    // or cancel request gives its own text, and with neither the user is told about the dropped
    // connection. Other errors are shown as they came.
    if (result.error() != kDownloadPaused) return failure(result.error());
    switch (job.control->load()) {
      case kJobPause:
        return failure(std::string(kDownloadPaused));
      case kJobCancel:
        return failure(std::string(kDownloadCancelled));
      default:
        return failure(
            "The download paused because the connection keeps dropping. Press Resume to continue where it stopped.");
    }
  }
  // Windows Installer packages register themselves with Windows; the manifest keeps nothing.
  if (Result<void> saved = forget_manifest_entry(*job.state, app.id, job.dirs); !saved) {
    platform::log(platform::LogLevel::Warn, kBackendTarget, "couldn't save the install record: " + saved.error());
  }
  return {false, app.name + " " + (installed ? "updated to" : "installed:") + " " +
                     model::release_display_text(*job.profile, app, *release)};
}

}  // namespace

void install_job(InstallJob job, const InstallSystem& system) {
  BackendState& state = *job.state;
  const model::ProfileApp& app = job.app;
  // Taken before the work starts, because it tells an update from a fresh install: with a value
  // the final message says "updated to", without one "installed:".
  const std::optional<model::InstalledApp> installed = find_installed(state, app.id);
  const std::optional<model::Record> record = find_manifest_record(state, app.id);

  const Outcome outcome =
      job.uninstall ? run_uninstall(job, installed, system) : run_install(job, installed, record, system);

  report_download_state(*job.profile, app, state, job.dirs, job.platform, job.preferences.preferred_kinds,
                        channel_build_lookup(system.channel));
  const model::Manifest manifest = state.manifest.copy();
  // The machine is asked again whatever the outcome says. If an uninstall failed and the app is
  // still found, it stays in the map; if nothing is found, its entry goes.
  const std::optional<model::InstalledApp> now =
      detect_installed_version(*job.profile, app, manifest, system.detection());
  state.installed.with([&](auto& map) {
    if (now) {
      map[app.id] = *now;
    } else {
      map.erase(app.id);
    }
  });
  state.events.push(event::InstalledChanged{app.id, now});
  // The job is taken off before the notice goes out, so whoever reacts to the notice finds it
  // gone. An early return above this line would leave the job in the map.
  state.jobs.with([&](auto& jobs) { jobs.erase(app.id); });
  state.events.push(event::Notice{outcome.error, outcome.text, app.id});
}

namespace {

class ProgramInstallJobs final : public InstallJobRunner {
 public:
  explicit ProgramInstallJobs(std::shared_ptr<const InstallSystem> system) : system_(std::move(system)) {}
  void run(InstallJob job) override { install_job(std::move(job), *system_); }

 private:
  // install_job only borrows the system for the call; this share keeps it alive for as long as the
  // runner exists.
  std::shared_ptr<const InstallSystem> system_;
};

}  // namespace

std::shared_ptr<InstallJobRunner> install_job_runner(std::shared_ptr<const InstallSystem> system) {
  return std::make_shared<ProgramInstallJobs>(std::move(system));
}

}  // namespace tolvane::native
