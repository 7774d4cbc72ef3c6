/*
 * Answers questions about the machine through Win32 calls and the registry. Processor counts come
 * from a walk over the system's core records, mount points from the volume list topped up with
 * drive roots, and final paths from an opened handle. The free-space and path queries run under a
 * guard that silences the thread's error boxes. Nothing is cached, and a figure that can't be had
 * comes back as 0, an empty value or nullopt.
 */
#include <windows.h>

#include <algorithm>
#include <bit>
#include <system_error>
#include <vector>

#include "platform/registry.h"
#include "platform/system_info.h"

namespace tolvane::platform {
namespace fs = std::filesystem;
namespace {

struct ProcessorCounts {
  std::uint64_t cores = 0;
  std::uint64_t logical = 0;
};

// One record per physical core; its group masks mark the core's logical processors.
ProcessorCounts count_processors() {
  ProcessorCounts counts;
  DWORD length = 0;
  // This call is meant to fail: without a buffer it only reports the size needed. Any other
  // outcome leaves both counts at 0, which logical_processors() takes as the sign to ask
  // elsewhere.
  GetLogicalProcessorInformationEx(RelationProcessorCore, nullptr, &length);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || length == 0) return counts;
  std::vector<std::uint8_t> buffer(length);
  auto* first = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data());
  if (!GetLogicalProcessorInformationEx(RelationProcessorCore, first, &length)) return counts;
  // Records vary in length, so the walk steps by each one's own Size. The condition makes sure
  // that Relationship and Size lie inside the buffer before they are read.
  for (DWORD offset = 0; offset + sizeof(LOGICAL_PROCESSOR_RELATIONSHIP) + sizeof(DWORD) <= length;) {
    const auto* record = reinterpret_cast<const SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data() + offset);
    // A Size of 0 would keep the loop in place for ever.
    if (record->Size == 0 || offset + record->Size > length) break;
    if (record->Relationship == RelationProcessorCore) {
      ++counts.cores;
      for (WORD group = 0; group < record->Processor.GroupCount; ++group) {
        // Each set bit is one logical processor: a core with two threads has a mask such as 0b11
        // and adds 2.
        counts.logical += static_cast<std::uint64_t>(std::popcount(record->Processor.GroupMask[group].Mask));
      }
    }
    offset += record->Size;
  }
  return counts;
}

// A multi-string buffer (names separated by NULs, ended by an empty one) as paths.
void append_multi_string(const std::vector<wchar_t>& buffer, std::vector<fs::path>& out) {
  // For "C:\", NUL, "D:\", NUL, NUL the names start at 0 and 4, and the NUL at 8 ends the loop.
  // The buffer must hold a NUL after its last name, as the string is built by reading up to one.
  for (std::size_t at = 0; at < buffer.size() && buffer[at] != L'\0';) {
    std::wstring name(buffer.data() + at);
    at += name.size() + 1;
    out.emplace_back(std::move(name));
  }
}

void append_volume_mount_points(std::vector<fs::path>& out) {
  wchar_t volume[MAX_PATH + 1];
  HANDLE search = FindFirstVolumeW(volume, MAX_PATH + 1);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    DWORD needed = 0;
    std::vector<wchar_t> names(MAX_PATH + 1);
    BOOL ok = GetVolumePathNamesForVolumeNameW(volume, names.data(), static_cast<DWORD>(names.size()), &needed);
    // A volume may be mounted in many folders, so its list can outgrow the first buffer; it is
    // then asked for once more at the reported size.
    if (!ok && GetLastError() == ERROR_MORE_DATA && needed > names.size()) {
      names.assign(needed, L'\0');
      ok = GetVolumePathNamesForVolumeNameW(volume, names.data(), static_cast<DWORD>(names.size()), &needed);
    }
    // A volume whose names can't be read is left out and the search goes on. One mounted nowhere
    // has an empty list and adds nothing.
    if (ok) append_multi_string(names, out);
  } while (FindNextVolumeW(search, volume, MAX_PATH + 1));
  FindVolumeClose(search);
}

// Drive roots ("C:\") that the volume list did not give (network drives, substituted drives).
void append_drive_roots(std::vector<fs::path>& out) {
  const DWORD needed = GetLogicalDriveStringsW(0, nullptr);
  if (needed == 0) return;
  // The extra zeroed element keeps the list ended by an empty name.
  std::vector<wchar_t> drives(needed + 1, L'\0');
  if (GetLogicalDriveStringsW(needed, drives.data()) == 0) return;
  std::vector<fs::path> roots;
  append_multi_string(drives, roots);
  for (auto& root : roots) {
    if (std::find(out.begin(), out.end(), root) == out.end()) out.push_back(std::move(root));
  }
}

// The final path in its plain DOS form: "\\?\C:\x" becomes "C:\x", "\\?\UNC\host\share" "\\host\share".
fs::path without_long_prefix(std::wstring text) {
  // This test must come first, since the shorter prefix matches too and would leave
  // "UNC\host\share", a relative path. The 8 characters cut are "\\?\UNC\".
  if (text.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + text.substr(8);
  if (text.starts_with(L"\\\\?\\")) return text.substr(4);
  return text;
}

// Asking an empty removable drive would otherwise show the user a "no disk" box.
class QuietDriveErrors {
 public:
  // Changes the mode of the calling thread only, so the object must be destroyed on the thread
  // that made it.
  QuietDriveErrors() { SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_); }
  ~QuietDriveErrors() { SetThreadErrorMode(previous_, nullptr); }
  QuietDriveErrors(const QuietDriveErrors&) = delete;
  QuietDriveErrors& operator=(const QuietDriveErrors&) = delete;

 private:
  DWORD previous_ = 0;
};

// The errors that mean nothing is there under that name. Others, such as a denied access, say
// nothing about whether the path exists.
bool is_missing_error(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
         error == ERROR_BAD_NETPATH;
}

const char* architecture_name(USHORT machine) {
  switch (machine) {
    case IMAGE_FILE_MACHINE_AMD64:
      return "AMD64";
    case IMAGE_FILE_MACHINE_ARM64:
      return "ARM64";
    case IMAGE_FILE_MACHINE_I386:
      return "x86";
    case IMAGE_FILE_MACHINE_IA64:
      return "IA64";
    default:
      return "";
  }
}

class Win32SystemInfo final : public SystemInfo {
 public:
  OperatingSystem operating_system() const override { return OperatingSystem::Windows; }

  std::uint64_t total_memory_bytes() const override {
    MEMORYSTATUSEX status{};
    // The call fails unless the structure's size is filled in first.
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 0;
    return status.ullTotalPhys;
  }

  std::uint64_t logical_processors() const override {
    // The record count covers all processor groups; GetSystemInfo below sees only the current
    // group, at most 64 processors.
    if (const auto counts = count_processors(); counts.logical > 0) return counts.logical;
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors;
  }

  std::uint64_t physical_cores() const override { return count_processors().cores; }

  std::vector<fs::path> mount_points() const override {
    std::vector<fs::path> points;
    append_volume_mount_points(points);
    // Must come second: it compares the roots with what the volumes already gave, so that "C:\"
    // isn't listed twice.
    append_drive_roots(points);
    return points;
  }

  std::optional<std::uint64_t> free_bytes(const fs::path& mount_point) const override {
    ULARGE_INTEGER total_free{};
    const QuietDriveErrors quiet;
    // The third figure is the volume's free space; the first would be what a quota leaves this user.
    if (!GetDiskFreeSpaceExW(mount_point.c_str(), nullptr, nullptr, &total_free)) return std::nullopt;
    return total_free.QuadPart;
  }

  CanonicalPath canonical(const fs::path& path) const override {
    const QuietDriveErrors quiet;
    // Folders open only with backup semantics; no access right is needed to ask for the name.
    HANDLE file =
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // The error code is read here, before the guard's destructor makes another system call.
    if (file == INVALID_HANDLE_VALUE) return {std::nullopt, is_missing_error(GetLastError())};
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    DWORD length = 0;
    for (;;) {
      length = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      // On success the length leaves out the closing NUL and so is below the buffer's size. A
      // failure gives 0, which also ends the loop and is told apart after the handle is closed.
      if (length < buffer.size()) break;
      buffer.resize(length + 1);  // too small: `length` is the size needed
    }
    CloseHandle(file);
    if (length == 0) return {};
    return {without_long_prefix(std::wstring(buffer.data(), length)), false};
  }

  std::optional<std::string> cpu_brand() const override {
    auto key = open_system_registry()->open_key(
        Hive::LocalMachine, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", RegistryView::Bits64);
    if (!key) return std::nullopt;
    auto brand = (*key)->read_text("ProcessorNameString");
    if (!brand) return std::nullopt;
    return std::move(*brand);
  }

  // IsWow64Process2 tells the machine's own processor even to an emulated x64 process on ARM64,
  // where GetNativeSystemInfo answers x64; it is looked up because older systems lack it.
  std::string machine_architecture() const override {
    using IsWow64Process2Fn = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
    // kernel32 is loaded in every Win32 process, and this call adds no reference, so there is
    // nothing to free.
    if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
      auto query =
          reinterpret_cast<IsWow64Process2Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process2")));
      USHORT process = 0;
      USHORT native = 0;
      // Only the machine's own type matters; the one for the process is required by the call and
      // ignored.
      if (query != nullptr && query(GetCurrentProcess(), &process, &native)) return architecture_name(native);
    }
    // The fallback uses the same names as architecture_name(), so callers can't tell which way the
    // answer came.
    SYSTEM_INFO info{};
    GetNativeSystemInfo(&info);
    switch (info.wProcessorArchitecture) {
      case PROCESSOR_ARCHITECTURE_AMD64:
        return "AMD64";
      case PROCESSOR_ARCHITECTURE_ARM64:
        return "ARM64";
      case PROCESSOR_ARCHITECTURE_INTEL:
        return "x86";
      case PROCESSOR_ARCHITECTURE_IA64:
        return "IA64";
      default:
        return "";
    }
  }
};

}  // namespace

const SystemInfo& system_info() {
  static const Win32SystemInfo info;
  return info;
}

}  // namespace tolvane::platform
