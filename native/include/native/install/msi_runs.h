#pragma once
// Windows Installer runs: msiexec started without a window, one run of this program at a time
// (the installer turn), and its exit codes as results.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "model/brand_profile.h"
#include "native/download/download.h"
#include "native/http/proxy.h"
#include "native/install/installed_detection.h"
#include "native/install/msiexec_runner.h"
#include "platform/environment.h"
#include "platform/process.h"

namespace tolvane::native {

// Lets one msiexec run of this program through at a time; the others wait and can be cancelled.
class InstallerTurn {
 public:
  // Takes the turn. When it is taken, reports WaitingForOtherApp once, waits (looking at the
  // control byte at least every 100 ms: cancel ends the wait with "cancelled", pause is ignored),
  // then reports `resumed` once it has the turn.
  Result<void> take(const JobControl& control, const ProgressCallback& progress, ProgressStage resumed);
  // Gives the turn back and wakes every waiter.
  void give_back();

 private:
  std::mutex mutex_;
  bool busy_ = false;
  std::condition_variable changed_;
};

// The process-wide turn: made empty at first use, taken by msi_install and msi_uninstall of every
// job thread, never reset.
InstallerTurn& installer_turn();

// What the runs use; tests hand in their own turn, runner and environment.
struct MsiRuntime {
  InstallerTurn* turn = &installer_turn();
  MsiexecRunner* msiexec = &system_msiexec_runner();
  platform::EnvironmentLookup environment = platform::environment_variable;  // "SystemRoot"
  DetectionSources detection;                                                // the product codes to remove
};

// SystemRoot (or "C:\Windows" when unset) joined with "System32\msiexec.exe".
std::filesystem::path msiexec_path(const platform::EnvironmentLookup& environment);

// Success for 0, 1641 and 3010; the error text of every other exit code.
Result<void> msi_exit_message(std::int32_t code);

// The arguments of an install and of an uninstall run.
std::vector<std::string> msi_install_arguments(const std::filesystem::path& installer);
std::vector<std::string> msi_uninstall_arguments(std::string_view product_code);

// True for "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with hexadecimal digits of either case.
bool is_product_code(std::string_view text);

// Installs the package at `installer` when the turn comes.
Result<void> msi_install(const std::filesystem::path& installer, const JobControl& control,
                         const ProgressCallback& progress, const MsiRuntime& runtime = {});

// Removes every registered product of the app (in detection order) when the turn comes; the first
// failure stops. Subkey names that are not product codes are skipped with a warning.
Result<void> msi_uninstall(const model::ProfileApp& app, const JobControl& control, const ProgressCallback& progress,
                           const MsiRuntime& runtime = {});

}  // namespace tolvane::native
