#pragma once
// A made-up computer for the machine-probe tests: every answer is a field the test sets.

#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/system_info.h"

namespace tolvane::feed::test {

namespace fs = std::filesystem;

// The root of the working directory's drive ("/" here, "Z:\" under Wine), so that the same paths
// are absolute on both systems.
inline fs::path root() { return fs::current_path().root_path(); }

class FakeSystem final : public platform::SystemInfo {
 public:
  platform::OperatingSystem os = platform::OperatingSystem::Linux;
  std::uint64_t memory = std::uint64_t{16} << 30;
  std::uint64_t logical = 8;
  std::uint64_t physical = 4;
  std::vector<fs::path> mounts;
  std::map<fs::path, std::uint64_t> free;  // by mount point; a mount point not listed has no answer
  std::optional<fs::path> cwd;
  std::map<fs::path, fs::path> existing;  // path → its canonical form
  std::set<fs::path> broken;              // canonicalising fails, and not because it is missing
  std::optional<std::string> brand = "Example Processor 9000";
  std::string arch = "x86_64";
  bool throw_in_arch = false;    // the operating-system probe fails unexpectedly
  bool throw_in_memory = false;  // the resource probe fails unexpectedly

  // Makes `path` and every folder above it exist, each its own canonical form.
  void exists(const fs::path& path) {
    for (fs::path p = path;; p = p.parent_path()) {
      existing.emplace(p, p);
      if (p.parent_path() == p || p.parent_path().empty()) break;
    }
  }
  // Mounts a volume at `point` (which then exists) with this much free space.
  void mount(const fs::path& point, std::uint64_t free_bytes) {
    exists(point);
    mounts.push_back(point);
    free[point] = free_bytes;
  }

  platform::OperatingSystem operating_system() const override { return os; }
  std::uint64_t total_memory_bytes() const override {
    if (throw_in_memory) throw std::runtime_error("memory");
    return memory;
  }
  std::uint64_t logical_processors() const override { return logical; }
  std::uint64_t physical_cores() const override { return physical; }
  std::vector<fs::path> mount_points() const override { return mounts; }
  std::optional<std::uint64_t> free_bytes(const fs::path& mount_point) const override {
    const auto it = free.find(mount_point);
    if (it == free.end()) return std::nullopt;
    return it->second;
  }
  Result<fs::path> working_directory() const override {
    if (!cwd) return make_error("No such file or directory");
    return *cwd;
  }
  platform::CanonicalPath canonical(const fs::path& path) const override {
    if (broken.contains(path)) return {};
    const auto it = existing.find(path);
    if (it == existing.end()) return {std::nullopt, true};
    return {it->second, false};
  }
  std::optional<std::string> cpu_brand() const override { return brand; }
  std::string machine_architecture() const override {
    if (throw_in_arch) throw std::runtime_error("arch");
    return arch;
  }
};

}  // namespace tolvane::feed::test
