/*
 * Runs a prepared command as a process and returns its raw exit code, whose meaning is left to the
 * caller. A failed start or an end by signal comes back as an error. The streams are set to Null
 * on a copy, whatever the caller chose.
 */
#include "native/install/msiexec_runner.h"

#include <string>

namespace tolvane::native {

namespace {

class SystemMsiexecRunner final : public MsiexecRunner {
 public:
  Result<std::uint32_t> run(const platform::Command& command) override {
    platform::Command quiet = command;
    quiet.input = platform::InputMode::Null;
    quiet.output = platform::OutputMode::Null;
    quiet.error_output = platform::OutputMode::Null;
    Result<platform::ProcessOutcome> outcome = platform::run_process(quiet);
    if (!outcome) return make_error(outcome.error());
    if (outcome->status.kind == platform::ExitStatus::Kind::Signaled) {
      return make_error("it ended by signal " + std::to_string(outcome->status.code));
    }
    return outcome->status.code;
  }
};

}  // namespace

MsiexecRunner& system_msiexec_runner() {
  static SystemMsiexecRunner runner;
  return runner;
}

}  // namespace tolvane::native
