#include "native/backend/backend_startup.h"

#include "feed/machine_profile.h"
#include "feed/repository_document.h"
#include "native/app_helpers/app_helpers.h"
#include "native/kes_channel/channel_builds.h"
#include "native/kes_channel/download_authorization.h"
#include "native/source/feed_throttle.h"
#include "native/install/install_app.h"
#include "native/install/install_build.h"
#include "native/install/install_job.h"
#include "native/install/install_process.h"
#include "native/install/installed_detection.h"
#include "native/kes_channel/kes_channel.h"
#include "native/self_update/launcher_installation.h"
#include "native/kes_channel/ostrel_channel.h"
#include "native/install/ostrel_install.h"
#include "native/source/release_source.h"
#include "native/kes_backend/repository_add.h"
#include "native/kes_backend/repository_refresh.h"
#include "native/kes_backend/repository_state.h"
#include "native/backend/seeding.h"
#include "native/self_update/self_update.h"
#include "native/store/leftover_temporaries.h"
#include "platform/log.h"
#include "native/log_targets.h"

namespace tolvane::native {

namespace {

constexpr std::string_view kLogTarget = log_targets::kBackend;

}  // namespace

InstallSystem program_install_system(KesChannel& channel) {
  InstallSystem system = system_install_system();
  system.channel.resolve_build = [&channel](std::string_view id, const Release& release) {
    return resolve_channel_build(channel, id, release);
  };
  const OstrelInstallerChecks ostrel_checks{
      [](const Asset& asset, const std::filesystem::path& folder) -> std::optional<std::string> {
        Result<void> allowed = resolve_ostrel_download(asset, folder);
        if (allowed) return std::nullopt;
        return allowed.error();
      },
      [](const Asset& asset, const std::filesystem::path& file) -> std::optional<std::string> {
        Result<void> verified = verify_ostrel_installer(asset, file);
        if (verified) return std::nullopt;
        return verified.error();
      }};
  system.channel.check_build = [&channel, ostrel_checks](const InstallBuild& build,
                                                         const std::filesystem::path& folder) -> Result<void> {
    if (std::optional<std::string> refused = check_channel_build(channel, build.asset, folder, ostrel_checks)) {
      return make_error(*refused);
    }
    return {};
  };
  system.channel.authorize = [&channel, ostrel_checks](const InstallBuild& build,
                                                       const std::filesystem::path& file) -> Result<void> {
    if (std::optional<std::string> refused = authorize_download(channel, build.asset, file, ostrel_checks)) {
      return make_error(*refused);
    }
    return {};
  };
  system.detect_ostrel = [registry = system.registry](const ProfileApp&) -> std::optional<InstalledApp> {
    if (!registry) return std::nullopt;
    return detect_ostrel(*registry);
  };
  system.outside_install_notice = [](const ProfileApp& app, const InstalledApp& installed) {
    return outside_install_notice(app, installed);
  };
  system.default_install_dir = [](const ProfileApp& app, PackageKind kind, const std::optional<InstalledApp>& installed,
                                  const std::filesystem::path& data) {
    return default_install_dir(app, kind, installed, data);
  };
  return system;
}

BackendServices program_backend_services(KesChannel& channel, std::shared_ptr<const InstallSystem> system) {
  BackendServices s;
  s.set_repositories = [](std::vector<feed::RepositoryConfig> list) { native::set_repositories(std::move(list)); };
  s.add_repository_job = [](const std::optional<HttpAgent>& agent, const std::filesystem::path& data, std::string url,
                            std::string key, const std::shared_ptr<BackendState>& state) {
    native::add_repository_job(agent, data, std::move(url), std::move(key), state);
  };
  s.refresh_repositories = [](const HttpAgent& agent, const std::filesystem::path& data,
                              const std::unordered_set<std::string>& installed) {
    return std::make_shared<const RepositoryRefresh>(native::refresh_repositories(agent, data, installed));
  };
  s.repository_list_unchanged = [](const RepositoryRefresh& refresh) {
    return native::repository_list_unchanged(refresh.repositories);
  };
  s.install_repository_catalog = [](const RepositoryRefresh& refresh) {
    return native::install_repository_catalog(refresh.products, [](std::string_view bytes, const RepositoryIcon& icon) {
      return !feed::verify_icon_bytes(icon, bytes).has_value();
    });
  };
  s.refresh_channel = [&channel](const HttpAgent& agent) { channel.refresh(agent); };
  s.channel_release = [&channel](const ProfileApp& app) { return native::channel_release(channel, app); };
  s.channel_builds = [&channel](std::string_view id) {
    ChannelBuildNotices notices = native::channel_builds(channel, id);
    return ChannelFindings{std::move(notices.lines), notices.blocked};
  };
  s.machine_profile_json = [&channel]() -> std::optional<std::string> {
    Result<std::string> json = feed::profile_json(channel.system_profile());
    if (!json) return std::nullopt;
    return std::move(*json);
  };
  const DetectionSources detection = system->detection();
  s.detect_installed_version = [detection](const ProfileApp& app, const Manifest& manifest) {
    return native::detect_installed_version(app, manifest, detection);
  };
  const ChannelBuildLookup channel_build = [&channel](std::string_view id, const Release& release) {
    return native::resolve_channel_build(channel, id, release);
  };
  s.expected_download = [channel_build](const ProfileApp& app, BackendState& state, const UserDirs& dirs,
                                        HostPlatform host, std::span<const PackageKind> kinds) -> ExpectedDownload {
    return native::expected_download(app, state, dirs, host, kinds, channel_build);
  };
  s.report_download_state = [channel_build](const ProfileApp& app, BackendState& state, const UserDirs& dirs,
                                            HostPlatform host, std::span<const PackageKind> kinds) {
    native::report_download_state(app, state, dirs, host, kinds, channel_build);
  };
  s.open_path = [](std::string_view path) { return native::open_path(path); };
  s.launch.inside_flatpak = [] { return native::inside_flatpak(); };
  s.self_update_job = [](LauncherUpdateJob job) { native::self_update_job(std::move(job)); };
  s.current_version = [] { return native::current_version(); };
  s.self_update_recently_attempted = [](const std::filesystem::path& data, const Release& release) {
    return native::self_update_recently_attempted(data, release);
  };
  return s;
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
  remove_leftover_temporaries(*dirs);

  std::optional<HttpAgent> http;
  if (Result<HttpAgent> agent = build_http_agent(startup.agent)) {
    http = std::move(*agent);
  } else {
    platform::log(platform::LogLevel::Error, kLogTarget, "HTTPS unavailable: " + agent.error());
  }
  std::shared_ptr<ReleaseSource> source;
  if (http) source = load_release_cache(release_cache_file(*dirs), *http);

  Manifest manifest = load_manifest(manifest_file(*dirs));
  FeedThrottle throttle = load_feed_throttle(feed_throttle_file(*dirs), system_unix_now());
  auto repaint = startup.repaint ? startup.repaint : std::make_shared<const EventQueue::Repaint>([] {});
  auto state = std::make_shared<BackendState>(std::move(repaint), std::move(manifest), std::move(throttle));

  KesChannel& channel = startup.channel ? *startup.channel : kes_channel();
  std::shared_ptr<const InstallSystem> system = startup.install_system
                                                    ? startup.install_system
                                                    : std::make_shared<const InstallSystem>(program_install_system(channel));
  Backend::Parts parts;
  parts.dirs = *dirs;
  parts.http = std::move(http);
  if (std::optional<OwnInstallation> own = detect_install_location()) {
    report_portable_update_result(*own, state->events);
    parts.own_installation = std::make_shared<const OwnInstallation>(std::move(*own));
  }
  parts.state = state;
  parts.release_source = std::move(source);
  parts.platform = host_platform();
  parts.install_job = install_job_body(system);
  parts.services = program_backend_services(channel, system);
  auto backend = std::make_unique<Backend>(std::move(parts));

  seed_builtin_apps(*backend);
  backend->start_startup_scan();
  return backend;
}

}  // namespace tolvane::native
