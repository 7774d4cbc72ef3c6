#pragma once
// How the Windows Installer runs are started: one prepared msiexec command, run to its end.

#include <cstdint>

#include "base/result.h"
#include "platform/process.h"

namespace tolvane::native {

class MsiexecRunner {
 public:
  virtual ~MsiexecRunner() = default;

  // Runs the command to its end and gives its exit code (all 32 bits); the error is the system's
  // text when it cannot be started or waited for.
  virtual Result<std::uint32_t> run(const platform::Command& command) = 0;
};

// This computer's processes: no time limit, every stream on the null device. It keeps no state
// and lives until the process ends.
MsiexecRunner& system_msiexec_runner();

}  // namespace tolvane::native
