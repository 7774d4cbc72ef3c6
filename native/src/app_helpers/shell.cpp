#include "native/app_helpers/shell.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "base/ascii.h"
#include "base/utf8.h"
#include "native/log_targets.h"
#include "native/runtime/child_process.h"
#include "platform/log.h"
#include "platform/path_text.h"
#include "platform/shell.h"

namespace tolvane::native {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLogTarget = log_targets::kProcess;

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

// An absolute http or https address with a host, free of white space and control characters.
bool is_web_address(std::string_view address) {
  std::string_view rest;
  if (starts_with_ignoring_case(address, "https://")) {
    rest = address.substr(8);
  } else if (starts_with_ignoring_case(address, "http://")) {
    rest = address.substr(7);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
  for (const char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  return is_valid_utf8(address);
}

class SystemShell final : public Shell {
 public:
  Result<void> open_path(std::string_view path) override { return native::open_path(path); }
  Result<void> start(platform::Command command) override { return native::spawn_detached(std::move(command)); }
  bool inside_flatpak() override { return native::inside_flatpak(); }
};

}  // namespace

std::shared_ptr<Shell> system_shell() { return std::make_shared<SystemShell>(); }

Result<void> open_in_file_manager(std::string_view address) {
  if (!is_web_address(address)) {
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
  if (path.empty() || !is_valid_utf8(path) || path.find('"') != std::string_view::npos) return refuse();
  const fs::path file = platform::utf8_path(path);
  std::error_code ec;
  if (!file.is_absolute() || !fs::exists(fs::status(file, ec)) || ec) return refuse();
  return platform::reveal_in_file_manager(file);
}

bool inside_flatpak(const platform::EnvironmentLookup& environment) {
  if (environment && environment("FLATPAK_ID")) return true;
  std::error_code ec;
  return fs::exists(fs::status("/.flatpak-info", ec)) && !ec;
}

}  // namespace tolvane::native
