/*
 * Assembles the backend at program start: it settles where files live, loads what earlier runs
 * stored, wires up the services and returns a Backend whose startup scan has been started. Missing
 * pieces degrade the result instead of stopping it: without user folders the files go to a
 * temporary place, and without HTTPS the agent and the release source stay empty. One state, one
 * install system and one channel are shared by the parts that need them. Seeding and the scan come
 * last because both need the finished Backend.
 */
#include "native/backend/backend_startup.h"

#include <filesystem>
#include <system_error>

#include "model/brand_profile.h"
#include "native/app_helpers/app_helpers.h"
#include "native/app_helpers/shell.h"
#include "native/backend/seeding.h"
#include "native/install/install_app.h"
#include "native/install/install_job.h"
#include "native/install/install_process.h"
#include "native/install/installed_detection.h"
#include "native/install/installed_programs.h"
#include "native/install/msi_runs.h"
#include "native/install/ostrel_install.h"
#include "native/jobs/install_build.h"
#include "native/kes_backend/repository_cache_files.h"
#include "native/kes_backend/repository_service.h"
#include "native/kes_backend/repository_state.h"
#include "native/kes_channel/channel_builds.h"
#include "native/kes_channel/channel_service.h"
#include "native/kes_channel/download_authorization.h"
#include "native/kes_channel/kes_channel.h"
#include "native/kes_channel/ostrel_channel.h"
#include "native/log_targets.h"
#include "native/self_update/launcher_installation.h"
#include "native/self_update/self_update.h"
#include "native/self_update/self_update_service.h"
#include "native/source/feed_throttle.h"
#include "native/source/release_source.h"
#include "native/store/leftover_temporaries.h"
#include "platform/log.h"

namespace tolvane::native {

namespace {

constexpr std::string_view kLogTarget = log_targets::kBackend;

}  // namespace

InstallSystem program_install_system(KesChannel& channel) {
  InstallSystem system = system_install_system();
  system.channel = signed_install_channel(channel);
  // The registry handle is copied into the callable, so detection does not refer back to this
  // local object. Without a registry the app counts as not installed, and the profile row passed
  // in plays no part.
  system.detect_ostrel = [registry = system.registry](const model::ProfileApp&) -> std::optional<model::InstalledApp> {
    if (!registry) return std::nullopt;
    return detect_ostrel(*registry);
  };
  return system;
}

BackendServices program_backend_services(KesChannel& channel, std::shared_ptr<const InstallSystem> system) {
  BackendServices services;
  services.repositories = program_repositories();
  services.channel = signed_channel_service(channel);
  services.installed = system_installed_programs(std::move(system));
  services.shell = system_shell();
  services.self_update = launcher_self_update();
  return services;
}

// Only files matching the patterns gathered here are considered, so a store that starts writing
// temporaries elsewhere must add its pattern, or its leftovers stay on disk.
void remove_leftover_temporaries(const UserDirs& dirs, std::filesystem::file_time_type now) {
  std::vector<TemporaryPattern> patterns = store_temporaries(dirs);
  patterns.push_back(attempt_record_temporaries(dirs.data));
  patterns.push_back(repository_cache_temporaries(dirs.data));
  remove_leftovers(patterns, now);
}

std::unique_ptr<Backend> start_backend(BackendStartup startup) {
  Result<UserDirs> dirs = user_dirs(startup.folders);
  if (!dirs) {
    platform::log(platform::LogLevel::Error, kLogTarget, dirs.error() + "; keeping files in the temporary folder");
    dirs = temporary_dirs();
    // Without even a private temporary folder the files go nowhere lasting; the data root is
    // still named so that every path is well-formed.
    if (!dirs) dirs = dirs_under(std::filesystem::path("tolvane"));
  }
  remove_leftover_temporaries(*dirs, std::filesystem::file_time_type::clock::now());

  std::optional<HttpAgent> http;
  // A failed build is logged and leaves `http` empty, and the start-up goes on: the window can
  // still show what is cached and installed.
  if (Result<HttpAgent> agent = build_http_agent(startup.agent)) {
    http = std::move(*agent);
  } else {
    platform::log(platform::LogLevel::Error, kLogTarget, "HTTPS unavailable: " + agent.error());
  }
  std::shared_ptr<ReleaseSource> source;
  // Stays null without an agent; seeding then has just the cached feed to answer from.
  if (http) source = load_release_cache(release_cache_file(*dirs), *http);

  model::Manifest manifest = load_manifest(manifest_file(*dirs));
  FeedThrottle throttle = load_feed_throttle(feed_throttle_file(*dirs), system_unix_now());
  // The queue gets a callable in either case: a caller without a repaint hook gets one that does
  // nothing.
  auto repaint = startup.repaint ? startup.repaint : std::make_shared<const EventQueue::Repaint>([] {});
  auto state = std::make_shared<BackendState>(std::move(repaint), std::move(manifest), std::move(throttle));

  KesChannel& channel = startup.channel ? *startup.channel : kes_channel();
  // A supplied install system replaces the default one whole, including its channel, while the
  // services below still use `channel`. The job runner, the installed-program detection and the
  // msiexec check all share this one object.
  std::shared_ptr<const InstallSystem> system =
      startup.install_system ? startup.install_system
                             : std::make_shared<const InstallSystem>(program_install_system(channel));
  // The start-up's own look at the profile in force; what it reports is named from this one.
  const model::ProfileSnapshot profile = model::active_profile();
  Backend::Parts parts;
  parts.dirs = *dirs;
  parts.http = std::move(http);
  if (std::optional<OwnInstallation> own = detect_install_location(*profile)) {
    // Must come before the next line, which moves `*own` away. The result goes straight into the
    // event queue, as no Backend exists yet.
    report_portable_update_result(*own, *profile, state->events);
    parts.own_installation = std::make_shared<const OwnInstallation>(std::move(*own));
  }
  parts.state = state;
  parts.release_source = std::move(source);
  parts.platform = host_platform();
  parts.install_jobs = install_job_runner(system);
  parts.services = program_backend_services(channel, system);
  // Every package this launcher installs goes through msiexec: where there is none (a Linux
  // desktop), the window offers downloads instead of installs that could only fail.
  std::error_code missing;
  // With the error code passed in, a path that cannot be examined gives false instead of throwing,
  // so it counts as no installer.
  parts.installer_present = std::filesystem::is_regular_file(msiexec_path(system->msi.environment), missing);
  auto backend = std::make_unique<Backend>(std::move(parts));

  // Seeding runs to its end before the scan starts, so the cached answers are queued ahead of
  // whatever the scan reports.
  seed_builtin_apps(*backend, *profile);
  backend->start_startup_scan();
  return backend;
}

}  // namespace tolvane::native
