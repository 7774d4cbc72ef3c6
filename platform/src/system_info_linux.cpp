/*
 * Answers questions about the machine from /proc, /sys and a few system calls. Files there are
 * read whole as text, and the helpers pick values out with string views that point into that text,
 * so the text must outlive them. Nothing is cached: each call asks the system again. A figure that
 * can't be had comes back as 0, an empty value or nullopt, not as an error.
 */
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>

#include "platform/system_info.h"

namespace tolvane::platform {
namespace fs = std::filesystem;
namespace {

// Copies until the end of the stream instead of asking for a size first, since /proc files report
// a size of 0.
std::optional<std::string> read_whole_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

// The value of the first "name : value" line of a /proc text whose name is `name`.
std::optional<std::string_view> proc_field(std::string_view text, std::string_view name) {
  // Each round cuts one line off the front. "MemTotal:  16316412 kB" gives the name "MemTotal" and
  // the value "16316412 kB"; a line without a colon is skipped.
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (trim_blanks(line.substr(0, colon)) == name) return trim_blanks(line.substr(colon + 1));
  }
  return std::nullopt;
}

// Reads digits up to the first other character, so "16316412 kB" gives 16316412. No digit at the
// start, or a value beyond 64 bits, gives nullopt.
std::optional<std::uint64_t> leading_number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// mountinfo writes blanks, tabs, line feeds and backslashes of a path as \ooo (three octal digits).
std::string unescape_mount_field(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto octal = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
    // A backslash without three octal digits after it is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      // "\040" is 0 * 64 + 4 * 8 + 0 = 32, a blank.
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

class LinuxSystemInfo final : public SystemInfo {
 public:
  OperatingSystem operating_system() const override { return OperatingSystem::Linux; }

  std::uint64_t total_memory_bytes() const override {
    const auto text = read_whole_file("/proc/meminfo");
    if (!text) return 0;
    const auto field = proc_field(*text, "MemTotal");
    if (!field || !field->ends_with(" kB")) return 0;
    const auto kib = leading_number(*field);
    // The product below must not wrap around to a small, believable figure.
    if (!kib || *kib > UINT64_MAX / 1024) return 0;
    return *kib * 1024;
  }

  std::uint64_t logical_processors() const override {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<std::uint64_t>(count) : 0;
  }

  // Logical processors that share a core list the same siblings; each distinct list is one core.
  std::uint64_t physical_cores() const override {
    std::set<std::string> cores;
    std::error_code ec;
    // The error_code forms don't throw: a folder that can't be read ends the loop, and the cores
    // found so far are counted.
    for (fs::directory_iterator it("/sys/devices/system/cpu", ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      // Takes "cpu0" and "cpu12" but not "cpufreq" or "cpuidle". The length test drops a bare
      // "cpu", which has no character for the digit search to reject.
      if (name.size() < 4 || !name.starts_with("cpu") || name.find_first_not_of("0123456789", 3) != std::string::npos) {
        continue;
      }
      auto siblings = read_whole_file(it->path() / "topology" / "core_cpus_list");
      if (!siblings) siblings = read_whole_file(it->path() / "topology" / "thread_siblings_list");
      // If processors 0 and 4 share a core, both list "0,4" and the set keeps one entry. A
      // processor with neither file adds nothing.
      if (siblings && !trim_blanks(*siblings).empty()) cores.emplace(trim_blanks(*siblings));
    }
    return cores.size();
  }

  std::vector<fs::path> mount_points() const override {
    std::vector<fs::path> points;
    const auto text = read_whole_file("/proc/self/mountinfo");
    if (!text) return points;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
      // Fields: mount id, parent id, major:minor, root, mount point, …
      std::istringstream fields(line);
      std::string field;
      // Splitting at blanks is sound because blanks inside a path are still escaped here; only the
      // fifth field is unescaped, after the split.
      for (int i = 0; i < 5 && fields >> field; ++i) {
        if (i == 4) points.emplace_back(unescape_mount_field(field));
      }
    }
    return points;
  }

  std::optional<std::uint64_t> free_bytes(const fs::path& mount_point) const override {
    struct statvfs stats {};
    if (statvfs(mount_point.c_str(), &stats) != 0) return std::nullopt;
    // f_bfree counts in units of f_frsize, which may differ from f_bsize. It also includes the
    // blocks reserved for root, unlike f_bavail.
    const std::uint64_t unit = stats.f_frsize != 0 ? stats.f_frsize : stats.f_bsize;
    return static_cast<std::uint64_t>(stats.f_bfree) * unit;
  }

  CanonicalPath canonical(const fs::path& path) const override {
    std::error_code ec;
    fs::path resolved = fs::canonical(path, ec);
    if (!ec) return {std::move(resolved), false};
    // The flag tells a path that doesn't exist from one that couldn't be resolved for another
    // reason, such as a denied folder.
    return {std::nullopt, ec == std::errc::no_such_file_or_directory};
  }

  std::optional<std::string> cpu_brand() const override {
    const auto text = read_whole_file("/proc/cpuinfo");
    if (!text) return std::nullopt;
    // The first processor's entry stands for the whole machine.
    const auto field = proc_field(*text, "model name");
    if (!field) return std::nullopt;
    return std::string(*field);
  }

  std::string machine_architecture() const override {
    utsname names{};
    if (uname(&names) != 0) return {};
    return names.machine;
  }
};

}  // namespace

const SystemInfo& system_info() {
  static const LinuxSystemInfo info;
  return info;
}

}  // namespace tolvane::platform
