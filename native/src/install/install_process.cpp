/*
 * Tells whether a program is running by asking tasklist for its file name and reading the CSV
 * answer. is_running takes the name from the path, tasklist_arguments turns it into a filter, and
 * tasklist_lists looks for it in the first field of each line. The runner is a parameter, so the
 * answer can be supplied without starting a process.
 */
#include "native/install/install_process.h"

#include <optional>
#include <string>

#include "base/ascii.h"
#include "base/utf8.h"
#include "native/runtime/child_process.h"
#include "platform/path_text.h"

namespace tolvane::native {

namespace {

constexpr auto kTasklistLimit = std::chrono::seconds(5);

// The quoted first field of one line of tasklist's CSV output, its doubled quotes undone; none for
// a line that does not start with a quoted field (such as tasklist's "INFO: ..." line).
std::optional<std::string> first_csv_field(std::string_view line) {
  if (line.empty() || line.front() != '"') return std::nullopt;
  std::string field;
  // A doubled quote stands for one quote: "a""b","1" gives a"b. A field that is never closed gives
  // no value.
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

// Only the file name is compared, so a copy running from another folder counts too. An invalid
// path, an empty name or a failed tasklist call reads as not running.
bool is_running(std::string_view location, const WaitingRunner& run) {
  if (!is_valid_utf8(location)) return false;
  const std::string name = platform::path_text(platform::utf8_path(location).filename());
  if (name.empty()) return false;
  Result<std::string> output = run("tasklist", tasklist_arguments(name), kTasklistLimit);
  if (!output) return false;
  return tasklist_lists(*output, name);
}

}  // namespace tolvane::native
