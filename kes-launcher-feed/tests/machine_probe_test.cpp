// The machine probe on made-up computers: memory and cores, the install volume, the notes, the
// guards around each probe step, and the Linux operating-system fields.

#include "feed/machine_probe.h"

#include <gtest/gtest.h>

#include "fake_system.h"
#include "platform/registry.h"
#include "testsupport/registry_fixture.h"

namespace tolvane::feed {
namespace {

namespace fs = std::filesystem;
using test::FakeSystem;
using test::root;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// Fixes the CPU features and the process architecture, so results do not depend on the computer
// running the tests. The registry stays null for the Linux cases; the Windows case passes one.
MachineSources sources_for(const FakeSystem& system, const platform::Registry* registry = nullptr) {
  return MachineSources{system, registry, {"sse4.2", "avx"}, "x86_64"};
}

// Sets a readable working directory first and only then calls fill, so a case can take it away
// again. Only the resource step runs, so operating-system notes do not mix in.
std::vector<std::string> notes_of(void (*fill)(FakeSystem&), const fs::path& dir) {
  FakeSystem system;
  system.cwd = root() / "home";
  system.exists(*system.cwd);
  fill(system);
  Profile profile;
  probe_resources(profile, system, dir);
  return profile.notes;
}

// 1,073,741,823 / 1,048,576 is just under 1024 and is cut to 1023, not rounded. A physical count
// of 0 becomes an empty optional and a note, while the logical count is still kept.
TEST(ProbeResources, MemoryInWholeMebibytesAndCoreCounts) {
  FakeSystem system;
  system.memory = 1'073'741'823;  // one byte short of 1 GiB
  system.logical = 8;
  system.physical = 0;  // not reported
  system.mount(root(), 10 * kMiB);
  Profile profile;
  probe_resources(profile, system, root());
  EXPECT_EQ(profile.ram_mb, 1023u);
  EXPECT_EQ(profile.cpu.logical_cores, 8u);
  EXPECT_EQ(profile.cpu.physical_cores, std::nullopt);
  EXPECT_EQ(profile.notes, std::vector<std::string>{"CPU core count probe incomplete"});
}

// Both core counts are missing here, yet they share a single note, the same one as when only the
// physical count is absent.
TEST(ProbeResources, MissingMeasurementsGiveOneNoteEach) {
  FakeSystem system;
  system.memory = 0;
  system.logical = 0;
  system.physical = 0;
  system.mount(root(), 1);
  Profile profile;
  probe_resources(profile, system, root());
  EXPECT_EQ(profile.ram_mb, std::nullopt);
  EXPECT_EQ(profile.disk_free_mb, 0u);  // less than one MiB free is still a measurement
  EXPECT_EQ(profile.notes, (std::vector<std::string>{"RAM probe unavailable", "CPU core count probe incomplete"}));
}

// Which volume's free space an install folder gets: the deepest mount point that holds the
// folder (or its nearest existing ancestor), compared by path elements.
TEST(ProbeResources, InstallVolumeIsTheDeepestMountHoldingThePath) {
  const fs::path d = root() / "D";
  struct Case {
    const char* name;
    fs::path dir;
    std::optional<std::uint64_t> free_mb;
  };
  // For D/Apps/New/Sub the search climbs to D/Apps, and D is the deepest mount above it: 200.
  // D/Mount/Database begins with the same letters as D/Mount/Data, so comparing plain text would
  // give 300; as path elements Database and Data differ, and D wins again.
  const Case cases[] = {
      {"folder on the root volume", root() / "Users" / "me", 100},
      {"not yet created, measured on its existing ancestor", d / "Apps" / "New" / "Sub", 200},
      {"inside a folder-mounted volume", d / "Mount" / "Data" / "x", 300},
      {"a name that only begins like the mount point", d / "Mount" / "Database" / "x", 200},
      {"the mount point itself", d / "Mount" / "Data", 300},
  };
  for (const auto& c : cases) {
    FakeSystem system;
    system.mount(root(), 100 * kMiB);
    system.mount(d, 200 * kMiB + kMiB - 1);  // the remainder is dropped
    system.mount(d / "Mount" / "Data", 300 * kMiB);
    system.exists(root() / "Users" / "me");
    system.exists(d / "Apps");
    system.exists(d / "Mount" / "Database" / "x");
    Profile profile;
    probe_resources(profile, system, c.dir);
    EXPECT_EQ(profile.disk_free_mb, c.free_mb) << c.name;
    EXPECT_TRUE(profile.notes.empty()) << c.name;
  }
}

// The dot stands for work/tree itself. build/out does not exist, so the search climbs back to that
// same folder; both times the work volume holds it and gives 7, not the root's 1.
TEST(ProbeResources, RelativeFolderCountsFromTheWorkingDirectory) {
  FakeSystem system;
  system.mount(root(), 1 * kMiB);
  system.mount(root() / "work", 7 * kMiB);
  system.cwd = root() / "work" / "tree";
  system.exists(*system.cwd);
  for (const fs::path& dir : {fs::path("."), fs::path("build") / "out"}) {
    Profile profile;
    probe_resources(profile, system, dir);
    EXPECT_EQ(profile.disk_free_mb, 7u) << dir;
  }
}

TEST(ProbeResources, EqualDepthMountsTheLaterWins) {
  // Two mount points that are one place once links are resolved: the later one was mounted over.
  FakeSystem system;
  system.mount(root() / "data", 1 * kMiB);
  system.mount(root() / "srv" / "data", 2 * kMiB);
  // The map gives the resolved form of a path. Both mount points resolve to data and hold data/x
  // at the same depth, so the order of mounting decides.
  system.existing[root() / "srv" / "data"] = root() / "data";
  system.exists(root() / "data" / "x");
  Profile profile;
  probe_resources(profile, system, root() / "data" / "x");
  EXPECT_EQ(profile.disk_free_mb, 2u);
}

TEST(ProbeResources, VolumeThatCannotBeCanonicalisedIsPassedOver) {
  FakeSystem system;
  system.mount(root(), 5 * kMiB);
  system.mount(root() / "net", 9 * kMiB);
  // Only the mount point fails to resolve; the share below it still does. The net volume drops out
  // although it is deeper, the root's 5 MiB is used, and no note is added because a figure was
  // found.
  system.broken.insert(root() / "net");
  system.existing[root() / "net" / "share"] = root() / "net" / "share";
  Profile profile;
  probe_resources(profile, system, root() / "net" / "share");
  EXPECT_EQ(profile.disk_free_mb, 5u);
  EXPECT_TRUE(profile.notes.empty());
}

TEST(ProbeResources, LinksAreResolvedBeforeTheVolumeIsChosen) {
  FakeSystem system;
  system.mount(root(), 5 * kMiB);
  system.mount(root() / "big", 50 * kMiB);
  system.exists(root() / "big" / "target");
  // Judged by its spelling, link lies on the root volume with 5 MiB; its target lies on big, so
  // the answer is 50.
  system.existing[root() / "link"] = root() / "big" / "target";
  Profile profile;
  probe_resources(profile, system, root() / "link");
  EXPECT_EQ(profile.disk_free_mb, 50u);
}

TEST(ProbeResources, DiskNotes) {
  const fs::path dir = root() / "apps";
  struct Case {
    const char* name;
    void (*fill)(FakeSystem&);
    fs::path dir;
    std::vector<std::string> notes;
  };
  // The first note means that no resolved path was obtained, the second that a path was found but
  // no free-space figure for it.
  const std::string unresolved = "Install volume could not be resolved; disk check skipped";
  const std::string unavailable = "Install volume free space unavailable; disk check skipped";
  // A missing folder is climbed past, which is how the last two cases get from apps to the root,
  // but a folder that fails to resolve for another reason ends the search. With the existing paths
  // cleared, the climb runs out of ancestors.
  const Case cases[] = {
      {"working directory unreadable for a relative folder",
       [](FakeSystem& s) { s.cwd.reset(); },
       "apps",
       {unresolved}},
      {"canonicalisation fails for another reason",
       [](FakeSystem& s) { s.broken.insert(root() / "apps"); },
       dir,
       {unresolved}},
      {"nothing exists, not even the root", [](FakeSystem& s) { s.existing.clear(); }, dir, {unresolved}},
      {"no volume holds the path", [](FakeSystem&) {}, dir, {unavailable}},
      {"the chosen volume does not answer", [](FakeSystem& s) { s.mounts.push_back(root()); }, dir, {unavailable}},
  };
  for (const auto& c : cases) EXPECT_EQ(notes_of(c.fill, c.dir), c.notes) << c.name;
}

// The reported aarch64 differs from the x86_64 that sources_for passes in, and that difference
// sets emulated. The brand loses its outer blanks only.
TEST(ProbeMachine, LinuxFieldsAndProcessFacts) {
  FakeSystem system;
  system.cwd = root() / "home";
  system.mount(root(), 64 * kMiB);
  system.exists(*system.cwd);
  system.brand = "  AMD EPYC 7763 64-Core Processor  ";
  system.arch = "aarch64";
  const Profile profile = probe_machine(sources_for(system));
  EXPECT_EQ(profile.os, OsFamily::Linux);
  EXPECT_EQ(profile.native_arch, Arch::Arm64);
  EXPECT_EQ(profile.process_arch, Arch::X64);
  EXPECT_TRUE(profile.emulated);
  EXPECT_EQ(profile.cpu.brand, "AMD EPYC 7763 64-Core Processor");
  EXPECT_EQ(profile.cpu.features, (std::vector<std::string>{"sse4.2", "avx"}));
  EXPECT_EQ(profile.disk_free_mb, 64u);
  EXPECT_TRUE(profile.notes.empty());
}

// Although Other differs from the process's X64, emulated stays false: an unrecognized native
// architecture proves nothing about emulation.
TEST(ProbeMachine, LinuxValuesThatCannotBeUsedAreNoted) {
  FakeSystem system;
  system.cwd = root();
  system.mount(root(), kMiB);
  system.brand.reset();
  system.arch = "riscv64";
  const Profile profile = probe_machine(sources_for(system));
  EXPECT_EQ(profile.native_arch, Arch::Other);
  EXPECT_FALSE(profile.emulated);
  EXPECT_EQ(profile.notes, (std::vector<std::string>{"Linux native CPU architecture was unrecognized.",
                                                     "Linux CPU brand was unavailable."}));
}

// The RAM note shows that the other measurements go on without a directory. Two disk notes are
// expected: the general one about the volume, then the one naming the directory as the cause.
TEST(ProbeMachine, UnreadableWorkingDirectorySkipsTheDiskCheckWithItsNoteLast) {
  FakeSystem system;
  system.cwd.reset();
  system.mount(root(), kMiB);
  system.memory = 0;
  const Profile profile = probe_machine(sources_for(system));
  EXPECT_EQ(profile.disk_free_mb, std::nullopt);
  EXPECT_EQ(profile.ram_mb, std::nullopt);
  EXPECT_EQ(profile.notes, (std::vector<std::string>{"RAM probe unavailable",
                                                     "Install volume could not be resolved; disk check skipped",
                                                     "Working directory unavailable; disk check skipped"}));
}

TEST(ProbeMachine, UnexpectedFailuresAreContainedAndNoted) {
  FakeSystem system;
  system.cwd = root();
  system.mount(root(), kMiB);
  // Both steps throw, and each failure turns into one note without ending the probe or reaching
  // the caller.
  system.throw_in_arch = true;
  system.throw_in_memory = true;
  const Profile profile = probe_machine(sources_for(system));
  EXPECT_EQ(profile.notes, (std::vector<std::string>{"Operating system probe failed; some checks skipped",
                                                     "Resource probe failed; some checks skipped"}));
  // Steps after the failures still run.
  EXPECT_EQ(profile.cpu.features, (std::vector<std::string>{"sse4.2", "avx"}));
}

TEST(ProbeRequirements, MeasuresTheInstallFolderAndKeepsNotesOnce) {
  FakeSystem system;
  system.cwd = root();
  system.mount(root(), 3 * kMiB);
  system.mount(root() / "apps", 30 * kMiB);
  const Profile profile = probe_requirements(sources_for(system), root() / "apps" / "Tolvane" / "Example");
  EXPECT_EQ(profile.disk_free_mb, 30u);

  // A Windows machine whose registry holds nothing: each probe notes once, in order.
  system.os = platform::OperatingSystem::Windows;
  // A logical count of 0 adds the core note, whose place at the end shows that the resource step
  // follows the four registry probes. The mounts set above still apply, so no disk note appears.
  system.logical = 0;
  testsupport::RegistryFixture empty;
  const Profile windows = probe_requirements(sources_for(system, &empty), root() / "apps");
  EXPECT_EQ(windows.os, OsFamily::Windows);
  EXPECT_EQ(windows.notes,
            (std::vector<std::string>{"Windows version registry probe failed.",
                                      "Windows native CPU architecture registry probe failed.",
                                      "Windows CPU brand registry probe failed.", "Windows GPU registry probe failed.",
                                      "CPU core count probe incomplete"}));
}

}  // namespace
}  // namespace tolvane::feed
