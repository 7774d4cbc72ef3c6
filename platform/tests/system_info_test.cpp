// The system-information service on the machine that runs the tests: every answer is checked
// against what the system says by other means, or for plausibility where there is no other means.

#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "test_helpers.h"

#ifndef _WIN32
#include <sys/statvfs.h>
#include <sys/utsname.h>
#endif

namespace tolvane::platform {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

const SystemInfo& info() { return system_info(); }

// Leaves out the empty element that a trailing slash yields, so "/mnt/" and "/mnt" both count 2:
// the root and the name.
std::size_t element_count(const fs::path& path) {
  std::size_t count = 0;
  for (const auto& part : path) count += part.empty() ? 0 : 1;
  return count;
}

// Compares whole elements, not characters: "/data" is a prefix of "/data/x" but not of
// "/database". A path that ends before the prefix does is refused.
bool has_prefix(const fs::path& path, const fs::path& prefix) {
  auto p = path.begin();
  for (const auto& part : prefix) {
    if (part.empty()) continue;
    if (p == path.end() || *p != part) return false;
    ++p;
  }
  return true;
}

// The deepest mount point holding `path`, as the machine probe picks it.
std::optional<fs::path> volume_of(const fs::path& path) {
  const auto target = info().canonical(path);
  EXPECT_TRUE(target.path) << path;
  // ASSERT_TRUE can't be used in a function that returns a value, so the expectation above records
  // the failure and this line stops the search.
  if (!target.path) return std::nullopt;
  std::optional<fs::path> best;
  std::size_t depth = 0;
  for (const auto& point : info().mount_points()) {
    const auto canonical = info().canonical(point);
    if (!canonical.path || !has_prefix(*target.path, *canonical.path)) continue;
    // The deeper match wins in whatever order the points are listed: for /home/u, "/" counts 1 and
    // "/home" 2. With >=, a later entry of equal depth replaces the earlier one. The result is the
    // point as listed, not its canonical form.
    if (!best || element_count(*canonical.path) >= depth) {
      best = point;
      depth = element_count(*canonical.path);
    }
  }
  return best;
}

TEST(SystemInfo, OperatingSystem) {
  EXPECT_EQ(info().operating_system(), test::kWindows ? OperatingSystem::Windows : OperatingSystem::Linux);
}

TEST(SystemInfo, MemoryAndProcessors) {
  // The floor is 64 MiB, enough to catch a wrong unit: 8 GiB given in KiB would be 8388608, far
  // below 67108864.
  EXPECT_GT(info().total_memory_bytes(), std::uint64_t{64} << 20);
  const std::uint64_t logical = info().logical_processors();
  const std::uint64_t cores = info().physical_cores();
  EXPECT_GE(logical, 1u);
  EXPECT_GE(cores, 1u);
  EXPECT_LE(cores, logical);
#ifndef _WIN32
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  std::uint64_t kib = 0;
  // The first line of /proc/meminfo holds the name, the number and "kB", which here means units of
  // 1024 bytes.
  meminfo >> name >> kib;
  EXPECT_EQ(name, "MemTotal:");
  EXPECT_EQ(info().total_memory_bytes(), kib * 1024);
  EXPECT_EQ(logical, static_cast<std::uint64_t>(sysconf(_SC_NPROCESSORS_ONLN)));
#endif
}

TEST(SystemInfo, TheWorkingDirectorysVolumeAndItsFreeSpace) {
  auto cwd = info().working_directory();
  ASSERT_TRUE(cwd.ok()) << cwd.error();
  EXPECT_TRUE(fs::equivalent(*cwd, fs::current_path()));
  EXPECT_FALSE(info().mount_points().empty());
  const auto volume = volume_of(*cwd);
  ASSERT_TRUE(volume) << "no mount point holds " << *cwd;
  const auto free = info().free_bytes(*volume);
  ASSERT_TRUE(free) << *volume;
  EXPECT_GT(*free, 0u);
#ifndef _WIN32
  struct statvfs stats {};
  ASSERT_EQ(statvfs(cwd->c_str(), &stats), 0);
  // f_bfree counts all free blocks, those reserved for root included, in units of f_frsize.
  const std::uint64_t expected = static_cast<std::uint64_t>(stats.f_bfree) * stats.f_frsize;
  const std::uint64_t slack = std::uint64_t{1} << 30;  // other writers on the same disk
  EXPECT_LE(*free, expected + slack);
  // The slack is added on the left because expected - slack would wrap round in unsigned
  // arithmetic with less than 1 GiB free.
  EXPECT_GE(*free + slack, expected);
#endif
}

TEST(SystemInfo, FreeSpaceOfSomethingThatIsNoVolume) {
  TempFolder folder;
  EXPECT_EQ(info().free_bytes(folder.path() / "missing" / "deeper"), std::nullopt);
}

TEST(SystemInfo, CanonicalPaths) {
  TempFolder folder;
  const fs::path inner = folder.path() / "a" / "b";
  fs::create_directories(inner);

  // The detour through ".." names inner again, so the answer must have it resolved and still end
  // in "b".
  const auto found = info().canonical(inner / ".." / "b");
  ASSERT_TRUE(found.path);
  EXPECT_TRUE(found.path->is_absolute());
  EXPECT_TRUE(fs::equivalent(*found.path, inner));
  EXPECT_EQ(found.path->filename(), "b");
  EXPECT_FALSE(found.missing);

  const auto missing = info().canonical(inner / "not-there" / "deeper");
  EXPECT_FALSE(missing.path);
  EXPECT_TRUE(missing.missing);

  const auto root = info().canonical(fs::current_path().root_path());
  ASSERT_TRUE(root.path);
  EXPECT_EQ(element_count(*root.path), element_count(fs::current_path().root_path()));
}

#ifndef _WIN32
TEST(SystemInfo, CanonicalPathsOnLinux) {
  TempFolder folder;
  fs::create_directories(folder.path() / "target");
  fs::create_directory_symlink(folder.path() / "target", folder.path() / "link");
  const auto resolved = info().canonical(folder.path() / "link");
  ASSERT_TRUE(resolved.path);
  // The expected side is made canonical too, because the temporary folder may itself lie behind a
  // link.
  EXPECT_EQ(*resolved.path, fs::canonical(folder.path() / "target"));

  // Below a plain file: not a missing path but a failure of another kind.
  std::ofstream(folder.path() / "file") << "x";
  const auto below_file = info().canonical(folder.path() / "file" / "child");
  EXPECT_FALSE(below_file.path);
  EXPECT_FALSE(below_file.missing);
}

TEST(SystemInfo, ProcessorAndArchitectureOnLinux) {
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  EXPECT_EQ(info().machine_architecture(), names.machine);

  std::ifstream cpuinfo("/proc/cpuinfo");
  std::optional<std::string> model;
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.starts_with("model name")) {
      // The text starts two characters after the colon, past the space that follows it.
      model = line.substr(line.find(':') + 2);
      break;
    }
  }
  // Where /proc/cpuinfo has no "model name" line, as on many ARM machines, model stays empty and
  // the service must answer nullopt as well.
  EXPECT_EQ(info().cpu_brand(), model);
}
#else
TEST(SystemInfo, ProcessorAndArchitectureOnWindows) {
  const std::string arch = info().machine_architecture();
  EXPECT_TRUE(arch == "AMD64" || arch == "ARM64") << arch;
  const auto brand = info().cpu_brand();
  // The brand may be absent, but an empty text must not stand for that.
  if (brand) {
    EXPECT_FALSE(brand->empty());
  }
}
#endif

}  // namespace
}  // namespace tolvane::platform
