#include "native/install/install_process.h"

#include <system_error>

#include "platform/path_text.h"
#include "base/ascii.h"
#include "native/backend/child_process.h"
#include "base/utf8.h"
#include "platform/log.h"
#include "platform/shell.h"
#include "platform/environment.h"
#include "native/log_targets.h"

namespace tolvane::native {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = log_targets::kProcess;
constexpr auto kTasklistLimit = std::chrono::seconds(5);

// The quoted first field of one line of tasklist's CSV output, its doubled quotes undone; none for
// a line that does not start with a quoted field (such as tasklist's "INFO: ..." line).
std::optional<std::string> first_csv_field(std::string_view line) {
  if (line.empty() || line.front() != '"') return std::nullopt;
  std::string field;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] != '"') {
      field += line[i];
    } else if (i + 1 < line.size() && line[i + 1] == '"') {
      field += '"';
      ++i;
    } else {
      return field;
    }
  }
  return std::nullopt;
}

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

}  // namespace

std::vector<std::string> tasklist_arguments(std::string_view image_name) {
  std::string filter = "IMAGENAME eq ";
  filter += image_name;
  return {"/FI", filter, "/NH", "/FO", "CSV"};
}

bool tasklist_lists(std::string_view output, std::string_view image_name) {
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    std::string_view line = output.substr(0, end);
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::optional<std::string> field = first_csv_field(line);
    if (field && !field->empty() && equals_ignoring_ascii_case(*field, image_name)) return true;
  }
  return false;
}

bool is_running(std::string_view location) { return is_running(location, run_and_wait); }

bool is_running(std::string_view location, const WaitingRunner& run) {
  if (!is_valid_utf8(location)) return false;
  const std::string name = platform::path_text(platform::utf8_path(location).filename());
  if (name.empty()) return false;
  Result<std::string> output = run("tasklist", tasklist_arguments(name), kTasklistLimit);
  if (!output) return false;
  return tasklist_lists(*output, name);
}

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

Result<void> flatpak_host_command(const fs::path& program, const std::vector<std::string>& args) {
  platform::Command command;
  if (inside_flatpak()) {
    command.program = "flatpak-spawn";
    command.args.emplace_back("--host");
    command.args.emplace_back(platform::path_text(program));
  } else {
    command.program = program;
  }
  for (const std::string& arg : args) command.args.emplace_back(arg);
  if (program.has_parent_path()) command.working_folder = program.parent_path();
  return start_and_leave(std::move(command));
}

}  // namespace tolvane::native
