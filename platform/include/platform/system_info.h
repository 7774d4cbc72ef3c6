#pragma once
// What the operating system tells about this computer: memory, processors, mounted volumes and
// their free space, and the path facts the install-volume measurement needs. Processor features
// are not an operating-system matter and are detected by the machine probe itself.
//
// | fact                  | Windows                                         | Linux                              |
// |-----------------------|-------------------------------------------------|------------------------------------|
// | total memory          | GlobalMemoryStatusEx                            | MemTotal of /proc/meminfo          |
// | logical processors    | GetLogicalProcessorInformationEx, GetSystemInfo | sysconf(_SC_NPROCESSORS_ONLN)      |
// | physical cores        | GetLogicalProcessorInformationEx                | distinct sysfs thread-sibling sets |
// | mount points          | volume mount points and drive roots             | /proc/self/mountinfo               |
// | free bytes            | GetDiskFreeSpaceExW (total free, not quota)     | statvfs f_bfree × f_frsize         |
// | canonical path        | GetFinalPathNameByHandleW                       | realpath                           |
// | processor brand       | the registry's ProcessorNameString              | "model name" of /proc/cpuinfo      |
// | machine architecture  | GetNativeSystemInfo                             | uname                              |

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/result.h"

namespace tolvane::platform {

enum class OperatingSystem : std::uint8_t { Windows, Linux };

// The outcome of canonicalising a path: the full form with every link resolved, or why not.
struct CanonicalPath {
  std::optional<std::filesystem::path> path;  // set on success
  bool missing = false;                       // the failure was that the path, or a folder on the way, does not exist
};

// Every answer is read afresh from the system; none of them fails loudly: 0, an empty list or an
// absent value means that the system did not tell. Implementations are safe to use from several
// threads at once. Tests replace this with a small fake.
class SystemInfo {
 public:
  virtual ~SystemInfo() = default;

  virtual OperatingSystem operating_system() const = 0;
  virtual std::uint64_t total_memory_bytes() const = 0;
  virtual std::uint64_t logical_processors() const = 0;
  virtual std::uint64_t physical_cores() const = 0;
  // The mount points of the mounted volumes, in the system's order (a volume mounted at several
  // places appears once per place).
  virtual std::vector<std::filesystem::path> mount_points() const = 0;
  // Free bytes of the volume mounted at `mount_point`, counting space a quota or a reserve keeps
  // from the current user.
  virtual std::optional<std::uint64_t> free_bytes(const std::filesystem::path& mount_point) const = 0;
  // The same on every system: what the standard library reads.
  virtual Result<std::filesystem::path> working_directory() const {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::current_path(ec);
    if (ec) return make_error(ec.message());
    return path;
  }
  virtual CanonicalPath canonical(const std::filesystem::path& path) const = 0;
  // The processor's marketing name as the system stores it (not cleaned).
  virtual std::optional<std::string> cpu_brand() const = 0;
  // The machine's own architecture name as the system spells it ("x86_64", "AMD64", "aarch64" …).
  virtual std::string machine_architecture() const = 0;
};

// The running system's.
const SystemInfo& system_info();

}  // namespace tolvane::platform
