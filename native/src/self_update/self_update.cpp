/*
 * Takes the launcher from a chosen release to a scheduled replacement of itself, and keeps a
 * release that was just tried from being offered again at once. The job builds a request; the
 * update routine picks, checks and downloads a package and records the attempt; a separate
 * PowerShell process then waits for the launcher to exit, updates it and starts it again. Channel,
 * download, clock and scheduling calls pass through replaceable functions. The script's outcome is
 * unknown when the launcher leaves, so the attempt record and, for portable copies, a result file
 * carry news to a later start.
 */
#include "native/self_update/self_update.h"

#include <array>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <system_error>

#include "base/ascii.h"
#include "base/utf8.h"
#include "model/brand_profile.h"
#include "model/version.h"
#include "native/install/install_app.h"
#include "native/install/install_channel.h"
#include "native/install/ostrel_install.h"
#include "native/jobs/backend_state.h"
#include "native/jobs/progress_report.h"
#include "native/kes_channel/channel_builds.h"
#include "native/kes_channel/download_authorization.h"
#include "native/log_targets.h"
#include "native/runtime/child_process.h"
#include "native/runtime/clock.h"
#include "native/self_update/portable_swap.h"
#include "native/self_update/powershell_quote.h"
#include "native/self_update/self_update_service.h"
#include "platform/environment.h"
#include "platform/log.h"
#include "platform/path_text.h"
#include "platform/process_id.h"

namespace tolvane::native {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = log_targets::kSelfUpdate;
constexpr std::string_view kAttemptRecordName = "self-update.txt";
constexpr std::string_view kFormatDiffers =
    "The update package format differs from this installation / صيغة التحديث لا تطابق التثبيت الحالي";
constexpr std::string_view kNoSecureConnections = "secure connections aren't available on this system";

// The line of `text` that starts at `start` (a carriage return before its line feed dropped) and
// where the next one starts; none when no line starts there.
std::optional<std::pair<std::string_view, std::size_t>> line_at(std::string_view text, std::size_t start) {
  if (start >= text.size()) return std::nullopt;
  const std::size_t end = text.find('\n', start);
  std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
  return std::pair{line, end == std::string_view::npos ? text.size() : end + 1};
}

// An optional sign, then decimal digits only, within the signed 64-bit range.
std::optional<std::int64_t> parse_signed(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !is_ascii_digits(text)) return std::nullopt;
  // Accumulated as a magnitude, so that the most negative value reads as well.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  std::uint64_t magnitude = 0;
  for (const char c : text) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // The test rearranges magnitude * 10 + digit <= limit so that nothing overflows. For the
    // positive limit 9223372036854775807, a magnitude of 922337203685477580 accepts the digit 7
    // but rejects 8, where the bound drops to 922337203685477579.
    if (magnitude > (limit - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  if (!negative) return static_cast<std::int64_t>(magnitude);
  // 2^63 has no positive signed counterpart to negate, so the minimum is returned by name.
  return magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                               : -static_cast<std::int64_t>(magnitude);
}

std::optional<std::string> read_small_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::string escaped_text(const fs::path& path) { return escape_powershell_quotes(platform::path_text(path)); }

std::int64_t clock_now() {
  const std::uint64_t now = unix_now();
  return now > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
             ? std::numeric_limits<std::int64_t>::max()
             : static_cast<std::int64_t>(now);
}

}  // namespace

std::optional<model::SemVer> current_version_from(const platform::EnvironmentLookup& environment) {
  if (environment) {
    // A pretended version counts only if it parses; an unset or malformed one falls through to the
    // built-in version.
    if (std::optional<std::string> pretend = environment(kPretendVersionVariable)) {
      if (std::optional<model::SemVer> version = model::parse_version(*pretend)) return version;
    }
  }
  return model::parse_version(kBuiltinLauncherVersion);
}

std::optional<model::SemVer> current_version() { return current_version_from(platform::environment_variable); }

fs::path attempt_record_file(const fs::path& data_dir) { return data_dir / std::string(kAttemptRecordName); }

// The pattern outlives this call, so the predicate holds its own copy of the stem, self-update,
// and accepts only a sibling equal to it.
TemporaryPattern attempt_record_temporaries(const fs::path& data_dir) {
  const std::string stem = platform::path_text(attempt_record_file(data_dir).stem());
  return {data_dir, std::string(kAtomicWriteEnding), false,
          [stem](const fs::path&, std::string_view sibling) { return sibling == stem; }};
}

std::string attempt_record_text(std::string_view tag, std::int64_t unix_seconds) {
  std::string text(tag);
  text += '\n';
  text += std::to_string(unix_seconds);
  text += '\n';
  return text;
}

// Answers whether this tag was tried less than kSelfUpdateHoldBackSeconds ago. A record that is
// cut short, unparsable or about another tag holds nothing back, so such a file doesn't block
// updates. An age equal to the limit no longer holds back.
bool attempt_holds_back(std::string_view record, std::string_view tag, std::int64_t now) {
  const auto first = line_at(record, 0);
  if (!first) return false;
  const auto second = line_at(record, first->second);
  if (!second) return false;
  const std::optional<std::int64_t> recorded = parse_signed(second->first);
  if (!recorded || first->first != tag) return false;
  // A record from the future holds back: after the clock was set back, a failed update must not
  // be offered again at once. Otherwise the difference is taken unsigned, where it is exact for
  // any two 64-bit values in this order.
  if (*recorded > now) return true;
  const std::uint64_t age = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(*recorded);
  return age < static_cast<std::uint64_t>(kSelfUpdateHoldBackSeconds);
}

bool self_update_recently_attempted_at(const fs::path& data_dir, const model::Release& release, std::int64_t now) {
  const std::optional<std::string> record = read_small_file(attempt_record_file(data_dir));
  if (!record || !is_valid_utf8(*record)) return false;
  return attempt_holds_back(*record, release.tag, now);
}

bool self_update_recently_attempted(const fs::path& data_dir, const model::Release& release) {
  return self_update_recently_attempted_at(data_dir, release, clock_now());
}

// Single quotes keep PowerShell from expanding $ or backticks in a path; inner quotes are doubled
// by escaped_text.
std::string powershell_literal(const fs::path& path) {
  std::string text = "'";
  text += escaped_text(path);
  text += "'";
  return text;
}

// Start-Process joins its arguments with spaces and adds no quotes of its own, so the double
// quotes have to be part of the value. C:\My Files\a.msi becomes '"C:\My Files\a.msi"'.
std::string powershell_quoted_argument(const fs::path& path) {
  std::string text = "'\"";
  text += escaped_text(path);
  text += "\"'";
  return text;
}

// -Wait holds the deletion back until msiexec has ended, or the package could vanish while it's
// being read. The script goes on to the relaunch whatever the installer answers.
std::string installer_update_script(const fs::path& package) {
  std::string script =
      "Start-Process -FilePath (Join-Path $env:SystemRoot 'System32\\msiexec.exe') -ArgumentList '/i',";
  script += powershell_quoted_argument(package);
  script += ",'/passive','/norestart' -Wait; Remove-Item -LiteralPath ";
  script += powershell_literal(package);
  script += " -ErrorAction SilentlyContinue";
  return script;
}

// The order is wait, update, relaunch. The wait lasts at most 60 seconds and ignores a process
// that is already gone. The relaunch is plain text after the script, so a script that calls exit,
// as the portable one does when the launcher was still running, skips it.
std::string powershell_command_text(std::uint32_t launcher_pid, std::string_view script, const fs::path& executable) {
  std::string text = "Wait-Process -Id ";
  text += std::to_string(launcher_pid);
  text += " -Timeout 60 -ErrorAction SilentlyContinue; ";
  text += script;
  text += "; Start-Process -FilePath ";
  text += powershell_literal(executable);
  return text;
}

platform::Command powershell_command(std::uint32_t launcher_pid, std::string_view script, const fs::path& executable) {
  platform::Command command;
  command.program = "powershell.exe";
  command.args = {
      "-NoProfile",   "-NonInteractive", "-ExecutionPolicy", "Bypass",
      "-WindowStyle", "Hidden",          "-Command",         powershell_command_text(launcher_pid, script, executable)};
  // The restarted launcher must not take itself for the pretended version.
  command.environment.push_back({std::string(kPretendVersionVariable), std::nullopt});
  // Not the launcher's folder, which the update replaces: Windows keeps a process's current
  // folder in use, so a rename of the folder holding it would fail.
  const fs::path outside = executable.parent_path().parent_path();
  std::error_code ec;
  if (!outside.empty() && fs::is_directory(outside, ec)) command.working_folder = outside;
  command.input = platform::InputMode::Null;
  command.output = platform::OutputMode::Null;
  command.error_output = platform::OutputMode::Null;
  return command;
}

// Success means that the process was started and no more: the script waits for this launcher to
// exit, so its result can't be known here.
Result<void> schedule_powershell(std::uint32_t launcher_pid, std::string_view script, const fs::path& executable) {
  if (Result<void> started = start_and_leave(powershell_command(launcher_pid, script, executable)); !started) {
    return make_error("couldn't schedule the update (" + started.error() + ")");
  }
  return {};
}

SelfUpdateServices system_self_update_services() {
  SelfUpdateServices services;
  services.channel_build = [](std::string_view id, const model::Release& release) {
    return resolve_channel_build(id, release);
  };
  services.check_channel_build = [](const InstallBuild& build, const fs::path& executable) {
    return check_channel_build(build.asset, executable);
  };
  services.authorize_download = [](const InstallBuild& build, const fs::path& file) {
    return authorize_download(build.asset, file);
  };
  services.download = [](const SelfUpdateRequest& request, const InstallBuild& build) {
    InstallEnv env{request.agent, InstallContext{request.dirs.data, request.dirs.cache, false}, request.control,
                   request.progress ? request.progress : ProgressCallback([](const DownloadProgress&) {})};
    return verify_and_download(request.release.assets, build, env);
  };
  services.now = clock_now;
  services.process_id = platform::current_process_id;
  services.schedule = [](std::uint32_t pid, std::string_view script, const fs::path& executable) {
    return schedule_powershell(pid, script, executable);
  };
  return services;
}

// The order matters: nothing is scheduled until the package is chosen, downloaded and checked, and
// a failure in those steps returns at once. request.profile must not be null. Missing services
// differ: without the channel, download or authorization functions an update that needs them
// fails, while clock, process id and scheduling fall back to the system's own.
Result<void> run_self_update(const SelfUpdateRequest& request, const SelfUpdateServices& services) {
  const model::BrandProfile& profile = *request.profile;
  const std::string launcher_id = profile.launcher.id;
  const std::string launcher_name = profile.launcher.name;
  const bool catalog_mode = profile.catalog_override;
  const model::PackageKind needed = update_package_kind(request.installation);
  const fs::path executable = installation_executable_path(request.installation);

  std::optional<InstallBuild> package;
  // In catalog mode the service alone decides on the package. Otherwise the release's assets are
  // searched for the launcher's id and the one package kind this installation can take.
  if (catalog_mode) {
    if (services.channel_build) package = services.channel_build(launcher_id, request.release);
  } else {
    const std::array<std::string, 1> names{launcher_id};
    const std::array<model::PackageKind, 1> kinds{needed};
    if (const std::optional<model::AssetChoice> choice =
            model::choose_asset(request.release, names, request.platform, kinds)) {
      package = InstallBuild{*choice->asset, choice->kind};
    }
  }
  if (!package) {
    return make_error(launcher_name + " " + model::version_label(request.release) + " has no " +
                      std::string(package_kind_label(needed)) + " for " + platform_label(request.platform));
  }
  // choose_asset was asked for the needed kind alone, so this matters for a channel build, which
  // is resolved without being told the kind.
  if (package->kind != needed) return make_error(std::string(kFormatDiffers));

  // Dereferences package, so it may run only after the test for an empty one. Catalog mode calls
  // it twice, before the download and after authorization, so a build that stops passing in
  // between isn't installed.
  const auto check_channel = [&]() -> Result<void> {
    if (!services.check_channel_build) return make_error("Download channel unavailable");
    return services.check_channel_build(*package, executable);
  };
  if (catalog_mode) {
    if (Result<void> checked = check_channel(); !checked) return checked;
  }

  if (!services.download) return make_error("the update can't be downloaded here");
  Result<fs::path> file = services.download(request, *package);
  if (!file) return make_error(file.error());

  // Runs only once the download has succeeded, so a failed one doesn't start the preparations for
  // a restart.
  if (request.prepare_restart) {
    if (Result<void> ready = request.prepare_restart(); !ready) return ready;
  }

  if (catalog_mode) {
    if (!services.authorize_download) return make_error("Download channel unavailable");
    if (Result<void> authorized = services.authorize_download(*package, *file); !authorized) return authorized;
    if (Result<void> checked = check_channel(); !checked) return checked;
  }

  if (request.progress) request.progress(DownloadProgress{ProgressStage::Installing, 0, 0});

  // Recorded before the script is scheduled, because this process should be gone by the time the
  // update succeeds or fails. A failed write is only logged: it loses the hold-back, not the
  // update.
  const std::int64_t now = services.now ? services.now() : clock_now();
  if (Result<void> recorded =
          write_atomic(attempt_record_file(request.dirs.data), attempt_record_text(request.release.tag, now));
      !recorded) {
    platform::log(platform::LogLevel::Warn, kLogTarget, "couldn't record the self-update: " + recorded.error());
  }

  const std::uint32_t pid = services.process_id ? services.process_id() : platform::current_process_id();

  std::string script;
  switch (request.installation.kind) {
    case OwnInstallation::Kind::Msi:
      script = installer_update_script(*file);
      break;
    case OwnInstallation::Kind::Portable: {
      // The portable swap renames the whole folder, so the executable must sit in a real one.
      if (!executable.has_parent_path() || executable.parent_path() == executable) {
        return make_error("the launcher isn't in a folder");
      }
      script = portable_update_script(pid, portable_swap_paths(executable.parent_path(), *file));
      break;
    }
    default:
      return make_error("this copy of " + launcher_name + " can't update itself; download the new version instead");
  }

  if (!services.schedule) return schedule_powershell(pid, script, executable);
  return services.schedule(pid, script, executable);
}

Result<void> run_self_update(const SelfUpdateRequest& request) {
  return run_self_update(request, system_self_update_services());
}

// The starting outcome stands when there is no HTTP client; with a client but no known
// installation it's replaced with the advice to download by hand. The runner is optional, and an
// empty one selects run_self_update with the system services.
void run_self_update_job(LauncherUpdateJob job, const SelfUpdateRunner& run) {
  Result<void> outcome = make_error(std::string(kNoSecureConnections));
  if (job.http && job.own_installation) {
    SelfUpdateRequest request{std::move(job.release),
                              *job.own_installation,
                              job.platform,
                              *job.http,
                              job.dirs,
                              job.control,
                              report_launcher_progress(job.state, *job.profile),
                              {},
                              job.profile};
    request.prepare_restart = [state = job.state, control = job.control] {
      return prepare_launcher_restart(state, control);
    };
    outcome = run ? run(request) : run_self_update(request);
  } else if (job.http) {
    outcome = make_error("this copy of " + job.profile->launcher.name +
                         " can't update itself; download the new version instead");
  }

  const std::string launcher_id = job.profile->launcher.id;
  // The entry is erased only if it still holds this job's control, so a newer job under the same
  // id stays. That happens before an event is pushed, so whoever handles the event no longer finds
  // this job listed.
  job.state->jobs.with([&](auto& jobs) {
    const auto found = jobs.find(launcher_id);
    if (found != jobs.end() && found->second == job.control) jobs.erase(found);
  });

  if (outcome) {
    job.state->events.push(event::LauncherUpdateFinished{});
    return;
  }
  // Reset on failure alone, since the launcher then stays open; after success it's about to be
  // replaced.
  job.state->restarting.exchange(false);
  job.state->events.push(event::Notice{true, outcome.error(), launcher_id});
}

void self_update_job(LauncherUpdateJob job) { run_self_update_job(std::move(job), SelfUpdateRunner{}); }

// Taking the result also deletes its file, so an outcome is meant to be reported once. Success
// goes to the log alone, while failure also becomes a notice.
void report_portable_update_result(const OwnInstallation& installation, const model::BrandProfile& profile,
                                   EventQueue& events) {
  if (installation.kind != OwnInstallation::Kind::Portable) return;
  // This has to be the folder that run_self_update passed to portable_swap_paths, because the
  // result file's name is built from it.
  const fs::path install_folder = installation.executable.parent_path();
  const std::optional<PortableUpdateResult> result = take_portable_update_result(install_folder);
  if (!result) return;
  if (result->ok) {
    platform::log(platform::LogLevel::Info, kLogTarget,
                  "the last self-update replaced " + platform::path_text(install_folder));
    return;
  }
  platform::log(platform::LogLevel::Warn, kLogTarget, "the last self-update failed: " + result->reason);
  const model::ProfileApp& launcher = profile.launcher;
  events.push(event::Notice{true, launcher.name + " couldn't update itself (" + result->reason + ")", launcher.id});
}

}  // namespace tolvane::native
