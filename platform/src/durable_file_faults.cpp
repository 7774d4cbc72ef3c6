#include <mutex>
#include <utility>

#include "durable_file_testing.h"

namespace tolvane::platform::testing {

namespace {

// Written only by tests, read by every durable write on any thread.
struct Fault {
  std::mutex mutex;
  std::optional<std::filesystem::path> folder;
  DiskFault fault = DiskFault::Full;
};

Fault& cell() {
  static Fault fault;
  return fault;
}

// Whether `path` is `folder` or lies below it, by their parts.
bool inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto part = path.begin();
  for (const std::filesystem::path& expected : folder) {
    if (expected.empty()) continue;  // the empty part a trailing separator leaves
    if (part == path.end() || *part != expected) return false;
    ++part;
  }
  return true;
}

}  // namespace

void set_disk_fault(const std::filesystem::path& folder, std::optional<DiskFault> fault) {
  Fault& state = cell();
  const std::lock_guard lock(state.mutex);
  if (!fault) {
    state.folder.reset();
    return;
  }
  state.folder = folder.lexically_normal();
  state.fault = *fault;
}

std::optional<DiskFault> disk_fault_at(const std::filesystem::path& target) {
  Fault& state = cell();
  const std::lock_guard lock(state.mutex);
  if (!state.folder || !inside(target.lexically_normal(), *state.folder)) return std::nullopt;
  return state.fault;
}

}  // namespace tolvane::platform::testing
