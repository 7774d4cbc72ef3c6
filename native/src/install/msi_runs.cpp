/*
 * Installs and removes programs by running msiexec, one job at a time among those that share an
 * InstallerTurn. A job takes the turn first, waiting while another holds it, and a guard object
 * then gives it back on every return. The exit code becomes success, a cancel or a message. The
 * cancel flag counts only while a job waits for the turn; it isn't looked at once msiexec runs.
 */
#include "native/install/msi_runs.h"

#include <chrono>
#include <utility>

#include "base/ascii.h"
#include "native/log_targets.h"
#include "platform/environment.h"
#include "platform/log.h"
#include "platform/path_text.h"

namespace tolvane::native {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = log_targets::kInstall;
// A waiting job wakes at least this often to look at its cancel flag, even when no turn is given
// back.
constexpr auto kWaitStep = std::chrono::milliseconds(100);

// Gives the turn back on every way out of a run.
class TurnHeld {
 public:
  explicit TurnHeld(InstallerTurn& turn) : turn_(turn) {}
  ~TurnHeld() { turn_.give_back(); }
  TurnHeld(const TurnHeld&) = delete;
  TurnHeld& operator=(const TurnHeld&) = delete;

 private:
  InstallerTurn& turn_;
};

platform::Command msiexec_command(const platform::EnvironmentLookup& environment,
                                  const std::vector<std::string>& args) {
  platform::Command command;
  command.program = msiexec_path(environment);
  for (const std::string& arg : args) command.args.emplace_back(arg);
  command.input = platform::InputMode::Null;
  command.output = platform::OutputMode::Null;
  command.error_output = platform::OutputMode::Null;
  return command;
}

Result<void> run_msiexec(const MsiRuntime& runtime, const std::vector<std::string>& args) {
  Result<std::uint32_t> code = runtime.msiexec->run(msiexec_command(runtime.environment, args));
  if (!code) return make_error("couldn't start the Windows Installer (" + code.error() + ")");
  return msi_exit_message(static_cast<std::int32_t>(*code));
}

}  // namespace

// Success means that the caller holds the turn and must give it back once; after a cancel it holds
// nothing. A free turn is taken without any progress event, while a busy one reports the wait and
// later the resumed stage.
Result<void> InstallerTurn::take(const JobControl& control, const ProgressCallback& progress, ProgressStage resumed) {
  std::unique_lock lock(mutex_);
  if (!busy_) {
    busy_ = true;
    return {};
  }
  // The progress callback pushes events; it never runs under the turn's mutex.
  lock.unlock();
  if (progress) progress(DownloadProgress{ProgressStage::WaitingForOtherApp, 0, 0});
  lock.lock();
  while (true) {
    // Tested before busy_, so a cancelled job doesn't take a turn that has just come free. The
    // turn may also have come free during the callback, so both tests run before the first wait.
    if (control.load() == kJobCancel) return make_error(std::string(kDownloadCancelled));
    if (!busy_) break;
    changed_.wait_for(lock, kWaitStep);
  }
  // Set while the lock is still held, so no other job can slip in while the callback runs.
  busy_ = true;
  lock.unlock();
  if (progress) progress(DownloadProgress{resumed, 0, 0});
  return {};
}

void InstallerTurn::give_back() {
  {
    std::lock_guard lock(mutex_);
    busy_ = false;
  }
  changed_.notify_all();
}

InstallerTurn& installer_turn() {
  // Shared by the job threads of every app; it lives until the process ends.
  static InstallerTurn turn;
  return turn;
}

fs::path msiexec_path(const platform::EnvironmentLookup& environment) {
  // The full path leaves the search path no say in which msiexec.exe runs. Without SystemRoot it
  // is C:\Windows\System32\msiexec.exe.
  std::optional<std::string> root = environment ? environment("SystemRoot") : std::nullopt;
  return platform::utf8_path(root.value_or("C:\\Windows")) / "System32" / "msiexec.exe";
}

Result<void> msi_exit_message(std::int32_t code) {
  switch (code) {
    case 0:
    // 1641 and 3010 are successes too: the first says a restart has begun, the second that one is
    // needed.
    case 1641:
    case 3010:
      return {};
    case 1303:
    case 1925:
      return make_error("Windows didn't allow the install (administrator permission is needed)");
    // The user cancelled in the installer's own window, which gets the same text as a cancelled
    // job.
    case 1602:
      return make_error(std::string(kDownloadCancelled));
    // The turn only orders jobs of this process, so another program's installation can still cause
    // this code.
    case 1618:
      return make_error("another installation is in progress. Wait for it to finish, then try again.");
    default:
      return make_error("the Windows Installer stopped with error " + std::to_string(code));
  }
}

std::vector<std::string> msi_install_arguments(const fs::path& installer) {
  return {"/i", platform::path_text(installer), "/passive", "/norestart"};
}

std::vector<std::string> msi_uninstall_arguments(std::string_view product_code) {
  return {"/x", std::string(product_code), "/passive", "/norestart"};
}

// Accepts exactly 38 characters: braces and hyphens at their fixed places and hex digits of either
// case elsewhere.
bool is_product_code(std::string_view text) {
  constexpr std::string_view kShape = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  if (text.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (kShape[i] == 'X' ? !is_hex_digit(text[i]) : text[i] != kShape[i]) return false;
  }
  return true;
}

Result<void> msi_install(const fs::path& installer, const JobControl& control, const ProgressCallback& progress,
                         const MsiRuntime& runtime) {
  if (Result<void> turn = runtime.turn->take(control, progress, ProgressStage::Installing); !turn) return turn;
  // Made only after the take succeeded; otherwise its destructor would give back a turn that
  // another job holds.
  TurnHeld held(*runtime.turn);
  return run_msiexec(runtime, msi_install_arguments(installer));
}

Result<void> msi_uninstall(const model::ProfileApp& app, const JobControl& control, const ProgressCallback& progress,
                           const MsiRuntime& runtime) {
  // msiexec /x also takes a package path, so a subkey name of any other shape is never passed on.
  std::vector<std::string> codes;
  for (InstalledProduct& product : find_installed_products(app, runtime.detection)) {
    if (is_product_code(product.key_name)) {
      codes.push_back(std::move(product.key_name));
    } else {
      platform::log(platform::LogLevel::Warn, kLogTarget,
                    app.name + ": skipped the Uninstall entry \"" + product.key_name + "\", which is no product code");
    }
  }
  // Tested before the turn is taken, so an app without a usable entry fails at once and doesn't
  // wait.
  if (codes.empty()) return make_error(app.name + " isn't registered with the Windows Installer");
  if (Result<void> turn = runtime.turn->take(control, progress, ProgressStage::Removing); !turn) return turn;
  TurnHeld held(*runtime.turn);
  // Stops at the first failure. Products removed before it stay removed.
  for (const std::string& code : codes) {
    if (Result<void> removed = run_msiexec(runtime, msi_uninstall_arguments(code)); !removed) return removed;
  }
  return {};
}

}  // namespace tolvane::native
