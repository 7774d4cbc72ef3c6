#pragma once
// The launcher's own update: which version it takes itself for, whether an update to a release
// was tried lately, and the update itself: the package that fits this installation, downloaded
// and verified, then handed to a hidden PowerShell process that waits for the launcher to end,
// puts the new version in place and starts the launcher again.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "model/asset_choice.h"
#include "model/brand_profile.h"
#include "model/release.h"
#include "model/semver.h"
#include "native/download/download.h"
#include "native/http/http_agent.h"
#include "native/jobs/install_build.h"
#include "native/self_update/launcher_installation.h"
#include "native/store/leftover_temporaries.h"
#include "native/store/store.h"
#include "platform/environment.h"
#include "platform/process.h"

namespace tolvane::native {

struct LauncherUpdateJob;
class EventQueue;

inline constexpr std::string_view kBuiltinLauncherVersion = "0.4.1";
inline constexpr std::string_view kPretendVersionVariable = "BRINDLE_LAUNCHER_PRETEND_VERSION";
// How long an attempt to install one release holds the offer of that release back.
inline constexpr std::int64_t kSelfUpdateHoldBackSeconds = 86400;

// The version the launcher takes as its own: BRINDLE_LAUNCHER_PRETEND_VERSION when it is set and
// reads as a version, else the built-in one. Never none; optional for the callers' hooks.
std::optional<model::SemVer> current_version_from(const platform::EnvironmentLookup& environment);
std::optional<model::SemVer> current_version();

// data/"self-update.txt": the tag last handed to the installer and the Unix time of the attempt.
std::filesystem::path attempt_record_file(const std::filesystem::path& data_dir);

// The siblings write_atomic leaves beside the attempt record.
TemporaryPattern attempt_record_temporaries(const std::filesystem::path& data_dir);

// The record's text: the tag, a line feed, the time in decimal, a line feed.
std::string attempt_record_text(std::string_view tag, std::int64_t unix_seconds);

// Whether a record with this text holds the release tagged `tag` back at `now`: its first line is
// the tag byte for byte, its second a signed decimal number (no blanks) less than a day before
// `now`. A time in the future holds back too, and no difference overflows.
bool attempt_holds_back(std::string_view record, std::string_view tag, std::int64_t now);

// The same for the record in `data_dir` at the system clock; false when the file is missing,
// unreadable or not UTF-8.
bool self_update_recently_attempted(const std::filesystem::path& data_dir, const model::Release& release);
bool self_update_recently_attempted_at(const std::filesystem::path& data_dir, const model::Release& release,
                                       std::int64_t now);

// A PowerShell single-quoted literal of the path's text, every single quote doubled.
std::string powershell_literal(const std::filesystem::path& path);
// The same text inside '"..."', so that PowerShell hands a program one argument in double quotes.
std::string powershell_quoted_argument(const std::filesystem::path& path);

// Runs the Windows Installer on the package, waits for it and deletes the package.
std::string installer_update_script(const std::filesystem::path& package);

// The command text: wait up to 60 s for the launcher to end, run the script, start the launcher.
std::string powershell_command_text(std::uint32_t launcher_pid, std::string_view script,
                                    const std::filesystem::path& executable);

// The hidden "powershell.exe" process of the command text, without the pretend-version variable,
// in the folder that holds the launcher's folder.
platform::Command powershell_command(std::uint32_t launcher_pid, std::string_view script,
                                     const std::filesystem::path& executable);

// Starts powershell_command detached. Error: "couldn't schedule the update ({})".
Result<void> schedule_powershell(std::uint32_t launcher_pid, std::string_view script,
                                 const std::filesystem::path& executable);

// One launcher update, with the job's callbacks.
struct SelfUpdateRequest {
  model::Release release;
  OwnInstallation installation;
  model::HostPlatform platform;
  HttpAgent agent;
  UserDirs dirs;
  std::shared_ptr<JobControl> control;
  ProgressCallback progress;
  std::function<Result<void>()> prepare_restart;  // waits for other jobs, sets `restarting`
  model::ProfileSnapshot profile;                 // the job's: the launcher row and catalog mode; never null
};

// What the update asks of the signed channel, the verified download, the clock and the system.
struct SelfUpdateServices {
  // Catalog mode: the launcher's build of the release in the signed channel, or none.
  std::function<std::optional<InstallBuild>(std::string_view launcher_id, const model::Release& release)> channel_build;
  // Catalog mode: the channel's checks of the build for the installation's executable.
  std::function<Result<void>(const InstallBuild&, const std::filesystem::path& executable)> check_channel_build;
  // Catalog mode: the downloaded file against its authorised entry.
  std::function<Result<void>(const InstallBuild&, const std::filesystem::path& file)> authorize_download;
  // Downloads and verifies the package; the path of the verified file.
  std::function<Result<std::filesystem::path>(const SelfUpdateRequest&, const InstallBuild&)> download;
  std::function<std::int64_t()> now;
  std::function<std::uint32_t()> process_id;
  std::function<Result<void>(std::uint32_t pid, std::string_view script, const std::filesystem::path& executable)>
      schedule;
};

// The services of this system.
SelfUpdateServices system_self_update_services();

// Picks the package this installation needs, downloads and verifies it, waits for the restart,
// records the attempt and hands the replacement to PowerShell. Success means the launcher must
// now quit; an error is a text for the user ("paused" and "cancelled" included).
Result<void> run_self_update(const SelfUpdateRequest& request, const SelfUpdateServices& services);
Result<void> run_self_update(const SelfUpdateRequest& request);

using SelfUpdateRunner = std::function<Result<void>(const SelfUpdateRequest&)>;

// The worker body of the UpdateLauncher request: runs the update, removes the launcher's `jobs`
// entry, then pushes LauncherUpdateFinished, or clears `restarting` and pushes the failure as an
// error Notice. Without an agent it fails with "secure connections aren't available on this
// system" and runs nothing.
void self_update_job(LauncherUpdateJob job);
// The same with `run` in place of run_self_update.
void run_self_update_job(LauncherUpdateJob job, const SelfUpdateRunner& run);

// At start-up, for a portable copy: the result its last update left beside the install folder
// (portable_swap.h), removed once read. A failure is logged as a warning and told to the user as
// an error Notice for the launcher row of `profile`, "{name} couldn't update itself ({reason})"; a
// success is logged.
void report_portable_update_result(const OwnInstallation& installation, const model::BrandProfile& profile,
                                   EventQueue& events);

}  // namespace tolvane::native
