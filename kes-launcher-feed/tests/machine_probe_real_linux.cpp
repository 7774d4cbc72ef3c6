// The real probe on this Linux machine, checked against what the system says by other means.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/statvfs.h>

#include <fstream>
#include <sstream>
#include <string>

#include "feed/machine_probe.h"
#include "feed/probe_text.h"
#include "platform/known_folders.h"

namespace tolvane::feed {
namespace {

namespace fs = std::filesystem;

// Takes the first word of a line and skips the rest until the name matches. Returns 0 when the
// entry is missing or its number does not parse, since a failed read also ends the loop.
std::uint64_t mem_total_kib() {
  std::ifstream in("/proc/meminfo");
  std::string name;
  std::uint64_t kib = 0;
  while (in >> name) {
    if (name == "MemTotal:" && in >> kib) return kib;
    in.ignore(1 << 20, '\n');
  }
  return 0;
}

std::uint64_t processor_lines() {
  std::ifstream in("/proc/cpuinfo");
  std::uint64_t count = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("processor")) ++count;
  }
  return count;
}

// What nproc prints: the processors this process may run on.
std::uint64_t usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // A kernel with more processors than cpu_set_t can hold refuses the call. 1 is then still a true
  // lower bound, which is how the result is used.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::uint64_t>(CPU_COUNT(&set));
}

// Free MiB of the volume holding `path` (or its nearest existing ancestor).
std::uint64_t statvfs_free_mb(fs::path path) {
  while (!fs::exists(path)) path = path.parent_path();
  struct statvfs stats {};
  // EXPECT rather than ASSERT, since ASSERT returns without a value and this function must return
  // one. On failure the zeroed struct gives 0 MiB.
  EXPECT_EQ(statvfs(path.c_str(), &stats), 0) << path;
  // f_bfree counts blocks of f_frsize bytes, including those reserved for root. The product is
  // formed before the shift: 262144 blocks of 4096 bytes are 1 GiB, so 1024.
  return static_cast<std::uint64_t>(stats.f_bfree) * stats.f_frsize >> 20;
}

// Subtracts the smaller from the larger because the values are unsigned: 3 - 5 would wrap to a
// huge number.
void expect_near(std::uint64_t actual, std::uint64_t expected, std::uint64_t tolerance, const char* what) {
  const std::uint64_t difference = actual > expected ? actual - expected : expected - actual;
  EXPECT_LE(difference, tolerance) << what << ": " << actual << " vs " << expected;
}

TEST(RealProbe, ProfileOfThisMachine) {
  const Profile profile = probe_machine();
  EXPECT_EQ(profile.os, OsFamily::Linux);
  EXPECT_EQ(profile.process_arch, parse_arch(build_arch_name()));
  EXPECT_NE(profile.native_arch, Arch::Other);
  EXPECT_FALSE(profile.emulated);

  ASSERT_TRUE(profile.ram_mb);
  expect_near(*profile.ram_mb, mem_total_kib() / 1024, 1, "RAM");

  ASSERT_TRUE(profile.cpu.logical_cores);
  // The two counts bracket the probe, since affinity can leave this process fewer processors than
  // the machine has.
  EXPECT_GE(*profile.cpu.logical_cores, usable_processors());
  EXPECT_LE(*profile.cpu.logical_cores, processor_lines());
  if (profile.cpu.physical_cores) {
    EXPECT_LE(*profile.cpu.physical_cores, *profile.cpu.logical_cores);
  }

  ASSERT_TRUE(profile.disk_free_mb);
  expect_near(*profile.disk_free_mb, statvfs_free_mb(fs::current_path()), 1024, "free disk of the working directory");
  EXPECT_EQ(profile.cpu.features, probe_cpu_features());
  EXPECT_TRUE(profile_json(profile).ok());
}

// The kernel lists a feature only when the system also saves its registers, as the probe requires.
TEST(RealProbe, CpuFeaturesAgreeWithTheKernelsFlags) {
  if (build_arch_name() != "x86_64") GTEST_SKIP() << "x86 features only";
  std::ifstream in("/proc/cpuinfo");
  std::string flags;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("flags")) {
      // Leaves a blank on both sides of each flag, so the search for " avx " cannot match inside
      // "avx2".
      flags = line.substr(line.find(':') + 1) + " ";
      break;
    }
  }
  ASSERT_FALSE(flags.empty());
  std::vector<std::string> expected;
  // Pairs the kernel's spelling with the probe's. The vectors are compared in order, so this list
  // must follow the order in which the probe reports.
  for (const auto& [flag, name] :
       {std::pair{"sse4_2", "sse4.2"}, {"avx", "avx"}, {"avx2", "avx2"}, {"fma", "fma"}, {"avx512f", "avx512f"}}) {
    if (flags.find(std::string(" ") + flag + " ") != std::string::npos) expected.emplace_back(name);
  }
  EXPECT_EQ(probe_cpu_features(), expected);
}

// The folder need not exist yet: the helper climbs to the nearest existing ancestor, and the probe
// is expected to land on the same volume.
TEST(RealProbe, FreeSpaceOfTheDataFolder) {
  auto local = platform::local_app_data_folder();
  ASSERT_TRUE(local.ok()) << local.error();
  const fs::path data = *local / "Tolvane";
  const Profile profile = probe_requirements(data);
  ASSERT_TRUE(profile.disk_free_mb) << testing::PrintToString(profile.notes);
  expect_near(*profile.disk_free_mb, statvfs_free_mb(data), 1024, "free disk of the data folder");
}

}  // namespace
}  // namespace tolvane::feed
