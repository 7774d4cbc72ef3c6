// The Windows probe against the real registry calls (Windows itself, or Wine), and the whole
// probe of this machine.

#include <gtest/gtest.h>

#include <thread>

#include "feed/machine_probe.h"
#include "feed/windows_probe.h"
#include "platform/registry.h"

namespace tolvane::feed {
namespace {

TEST(RealWindowsProbe, ReadsTheSystemRegistry) {
  const auto registry = platform::open_system_registry();
  Profile profile;
  probe_windows(profile, *registry);
  ASSERT_TRUE(profile.windows_build) << testing::PrintToString(profile.notes);
  EXPECT_GT(*profile.windows_build, 0u);
  ASSERT_TRUE(profile.os_name);
  EXPECT_TRUE(profile.os_name->starts_with("Windows") || profile.os_name->starts_with("Microsoft Windows"))
      << *profile.os_name;
  ASSERT_TRUE(profile.os_version);
  EXPECT_TRUE(profile.os_version->starts_with(std::to_string(*profile.windows_build))) << *profile.os_version;
  EXPECT_EQ(profile.native_arch, Arch::X64);
  EXPECT_FALSE(profile.emulated);
}

TEST(RealWindowsProbe, ProfileOfThisMachine) {
  const Profile profile = probe_machine();
  EXPECT_EQ(profile.os, OsFamily::Windows);
  EXPECT_EQ(profile.process_arch, Arch::X64);
  EXPECT_TRUE(profile.windows_build);
  ASSERT_TRUE(profile.ram_mb);
  EXPECT_GT(*profile.ram_mb, 64u);
  ASSERT_TRUE(profile.cpu.logical_cores);
  // The thread library counts one processor group only; the probe counts them all.
  EXPECT_GE(*profile.cpu.logical_cores, std::thread::hardware_concurrency());
  EXPECT_TRUE(profile.disk_free_mb) << testing::PrintToString(profile.notes);
  EXPECT_EQ(profile.cpu.features, probe_cpu_features());
  const auto json = profile_json(profile);
  ASSERT_TRUE(json.ok()) << json.error();

  const Profile later = probe_requirements(std::filesystem::current_path() / "not" / "created" / "yet");
  EXPECT_TRUE(later.disk_free_mb) << testing::PrintToString(later.notes);
}

}  // namespace
}  // namespace tolvane::feed
