/*
 * Hands web addresses, files and commands to the desktop, and tells whether the program runs
 * inside Flatpak. SystemShell forwards the Shell interface to the free functions, which check
 * their input first, then log and return an error for what they refuse.
 */
#include "native/app_helpers/shell.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "base/utf8.h"
#include "model/web_address.h"
#include "native/log_targets.h"
#include "native/runtime/child_process.h"
#include "platform/log.h"
#include "platform/path_text.h"
#include "platform/shell.h"

namespace tolvane::native {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLogTarget = log_targets::kProcess;

class SystemShell final : public Shell {
 public:
  Result<void> open_path(std::string_view path) override { return native::open_path(path); }
  Result<void> start(platform::Command command) override { return start_and_leave(std::move(command)); }
  bool inside_flatpak() override { return native::inside_flatpak(); }
};

}  // namespace

std::shared_ptr<Shell> system_shell() { return std::make_shared<SystemShell>(); }

Result<void> open_web_address(std::string_view address) {
  if (!model::is_web_address(address)) {
    // The refused text may hold broken UTF-8, so a repaired copy goes into the log and the error.
    const std::string shown = to_valid_utf8(address);
    platform::log(platform::LogLevel::Warn, kLogTarget, "refused to open \"" + shown + "\": not a web address");
    return make_error(shown + " isn't a web address");
  }
  return platform::open_for_user(address);
}

Result<void> open_path(std::string_view path) {
  const std::string shown = to_valid_utf8(path);
  const auto refuse = [&]() -> Result<void> {
    platform::log(platform::LogLevel::Warn, kLogTarget, "refused to show \"" + shown + "\"");
    return make_error(shown + " isn't a usable path");
  };
  // Checked before the conversion to a path, which expects UTF-8.
  if (path.empty() || !is_valid_utf8(path) || path.find('"') != std::string_view::npos) return refuse();
  const fs::path file = platform::utf8_path(path);
  std::error_code ec;
  // exists also accepts a file whose type is unknown, so the error code is read after it.
  if (!file.is_absolute() || !fs::exists(fs::status(file, ec)) || ec) return refuse();
  return platform::reveal_in_file_manager(file);
}

bool inside_flatpak(const platform::EnvironmentLookup& environment) {
  // The variable counts as soon as it is set, even to an empty value.
  if (environment && environment("FLATPAK_ID")) return true;
  std::error_code ec;
  return fs::exists(fs::status("/.flatpak-info", ec)) && !ec;
}

}  // namespace tolvane::native
