// The build choice: installer kinds, candidates from index entries, and the order in which
// platforms, kinds and entries are tried.

#include "feed/build_choice.h"

#include <gtest/gtest.h>

namespace tolvane::feed {
namespace {

// The 64-bit type matters: sizes such as 3 * kMiB + 1 and the shift by 20 are worked out in the
// same width as an entry's size.
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// Written without a trailing slash; the tests either pass it as it stands or append slashes to see
// how the join treats them.
const std::string kBase = "https://downloads.example";

// Sets just the four members given here. Version and digest members stay at their defaults, so
// these tests also rely on the build choice not checking them, and requirements stays absent until
// a test assigns it.
IndexEntry entry(std::string product, Platform platform, std::string url, std::uint64_t size = 1000) {
  IndexEntry e;
  e.product = std::move(product);
  e.platform = platform;
  e.url = std::move(url);
  e.size = size;
  return e;
}

// Fills in a disk need of 1 when the caller gave none and keeps one that was given, such as 20000.
// Against the 10000 free in machine(), a need of 1 adds no finding, so a test sees just the
// findings it asked for.
ReleaseCandidate candidate(Platform platform, ArtifactKind kind, Requirements requirements = {}) {
  requirements.disk_mb = requirements.disk_mb.value_or(1);
  return {std::move(requirements), "https://downloads.example/x", platform, kind};
}

// A machine with fixed limits that the requirement tests play against: 8192 MB of RAM and 10000 MB
// of free disk. A need of 50000 or 100000 MB of RAM therefore blocks a candidate, while the
// default disk need of 1 passes.
Profile machine(OsFamily os, Arch arch) {
  Profile p;
  p.os = os;
  p.native_arch = arch;
  p.process_arch = Arch::X64;
  // True for Arm64 and for X86, because the process is set to X64 while the hardware is not; false
  // for X64 and for Other.
  p.emulated = arch != Arch::X64 && arch != Arch::Other;
  p.windows_build = 22631;
  p.ram_mb = 8192;
  p.disk_free_mb = 10000;
  return p;
}

// Leaves the disk need open; candidate() then sets it to 1, so RAM is the one need that can fail
// unless a test adds more.
Requirements needs_ram(std::uint64_t mb) {
  Requirements r;
  r.ram_mb = mb;
  return r;
}

// Endings match without regard to case and need their dot: ".msi" counts, "msi" does not. A lone
// ".gz" has no kind, since the archive ending is the whole ".tar.gz".
TEST(ArtifactKind, FromFileNameEndings) {
  const std::pair<std::string_view, std::optional<ArtifactKind>> cases[] = {
      {"Tolvane-0.4.1.msi", ArtifactKind::Msi},
      {"APP.MSI", ArtifactKind::Msi},
      {".msi", ArtifactKind::Msi},
      {"app.zip", ArtifactKind::Zip},
      {"app.dmg", ArtifactKind::Dmg},
      {"App-x86_64.AppImage", ArtifactKind::AppImage},
      {"app_1.0_amd64.deb", ArtifactKind::Deb},
      {"app-1.0.x86_64.rpm", ArtifactKind::Rpm},
      {"app.TAR.GZ", ArtifactKind::TarGz},
      {"app.tar.bz2", std::nullopt},
      {"app.exe", std::nullopt},
      {"app.gz", std::nullopt},
      {"", std::nullopt},
      {"msi", std::nullopt},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(artifact_kind(name), kind) << name;
}

// The need is the larger of the declared value and the size rounded up to whole MiB. Three MiB and
// one byte round up to 4, which beats a declared 1; one byte rounds up to 1, which loses to a
// declared 5. For UINT64_MAX the answer is 2^44, which rounding by adding kMiB - 1 first would
// miss, as that sum wraps around.
TEST(CandidateFromEntry, DiskNeedIsAtLeastTheInstallerInWholeMebibytes) {
  struct Case {
    std::uint64_t size;
    std::optional<std::uint64_t> declared;
    std::uint64_t disk_mb;
  };
  const Case cases[] = {
      {1, std::nullopt, 1},        {kMiB, std::nullopt, 1},
      {kMiB + 1, std::nullopt, 2}, {1, 5, 5},
      {3 * kMiB + 1, 1, 4},        {UINT64_MAX, std::nullopt, (UINT64_MAX >> 20) + 1},
  };
  for (const auto& c : cases) {
    IndexEntry e = entry("app", Platform::WindowsX64, "builds/app.msi", c.size);
    // Without a declared need the entry keeps no requirements object at all, so those rows also
    // cover making a candidate from an entry that states nothing.
    if (c.declared) {
      e.requirements = Requirements{};
      e.requirements->disk_mb = c.declared;
    }
    const auto made = candidate_from_entry(e, kBase);
    // Two layers are checked: the call must not have failed, and it must not have passed the entry
    // over, which is a success holding no candidate.
    ASSERT_TRUE(made.ok() && *made) << c.size;
    EXPECT_EQ((*made)->requirements.disk_mb, c.disk_mb) << c.size;
  }
}

TEST(CandidateFromEntry, CopiesRequirementsAndJoinsTheAddress) {
  IndexEntry e = entry("app", Platform::LinuxX64, "linux/App-1.0.AppImage", 5);
  e.requirements = Requirements{
      MinOs{std::nullopt, std::nullopt, "2.31"}, 2048, std::nullopt, {"avx2"}, GpuRequirement::Recommended};
  // The three slashes at the end of the base must collapse to the single one in the expected
  // address.
  const auto made = candidate_from_entry(e, kBase + "///");
  ASSERT_TRUE(made.ok() && *made);
  Requirements expected = *e.requirements;
  // The entry left the disk need open, so its 5 bytes round up to 1 MiB; the other requirements
  // must arrive unchanged.
  expected.disk_mb = 1;
  EXPECT_EQ(**made, (ReleaseCandidate{expected, "https://downloads.example/linux/App-1.0.AppImage", Platform::LinuxX64,
                                      ArtifactKind::AppImage}));
}

TEST(CandidateFromEntry, UnknownKindIsPassedOverBeforeTheAddressIsLookedAt) {
  // The kind comes from the last path segment only; an entry without one is no error, whatever
  // its address.
  const auto passed_over = candidate_from_entry(entry("app", Platform::WindowsX64, "../setup.msi/app.exe"), kBase);
  // The folder is named "setup.msi", so a search through the whole path would wrongly find a kind
  // here.
  ASSERT_TRUE(passed_over.ok());
  EXPECT_EQ(*passed_over, std::nullopt);

  // The same climb out of the base, but now with a known ending, so the address is formed and
  // refused.
  const auto refused = candidate_from_entry(entry("app", Platform::WindowsX64, "../app.msi"), kBase);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), FeedError::InvalidUrl);
  // The base is checked as well: a relative path that is fine by itself fails under an ftp
  // address.
  const auto bad_base = candidate_from_entry(entry("app", Platform::WindowsX64, "app.msi"), "ftp://downloads.example");
  ASSERT_FALSE(bad_base.ok());
  EXPECT_EQ(bad_base.error(), FeedError::InvalidUrl);
}

TEST(PackageKindPreference, BySystem) {
  using K = ArtifactKind;
  Profile p;
  // Overwrites all three inputs on the shared profile at each call, so no row inherits a value
  // from the row before.
  const auto kinds = [&](OsFamily os, PackageFamily family, std::optional<Libc> libc) {
    p.os = os;
    p.package_family = family;
    p.libc = libc;
    return package_kind_preference(p);
  };
  const Libc musl{LibcKind::Musl, "1.2.4"};
  const Libc glibc{LibcKind::Glibc, "2.36"};
  // Package family and libc are set to Linux values on purpose: Windows must ignore both.
  EXPECT_EQ(kinds(OsFamily::Windows, PackageFamily::Deb, musl), (std::vector<K>{K::Msi, K::Zip}));
  EXPECT_EQ(kinds(OsFamily::Macos, PackageFamily::Other, std::nullopt), (std::vector<K>{K::Dmg}));
  // With musl the package family no longer counts, even on a Deb system; an unknown libc, two
  // lines on, is treated like glibc.
  EXPECT_EQ(kinds(OsFamily::Linux, PackageFamily::Deb, musl), (std::vector<K>{K::TarGz}));
  EXPECT_EQ(kinds(OsFamily::Linux, PackageFamily::Deb, glibc), (std::vector<K>{K::Deb, K::AppImage, K::TarGz}));
  EXPECT_EQ(kinds(OsFamily::Linux, PackageFamily::Rpm, std::nullopt), (std::vector<K>{K::Rpm, K::AppImage, K::TarGz}));
  EXPECT_EQ(kinds(OsFamily::Linux, PackageFamily::Other, glibc), (std::vector<K>{K::AppImage, K::TarGz}));
  EXPECT_TRUE(kinds(OsFamily::Other, PackageFamily::Deb, glibc).empty());
}

// Platform decides first, then kind, then place in the list. An Arm64 Windows machine thus takes
// its own Zip at index 1 over an x64 Msi at index 0.
TEST(SelectCandidate, PlatformsAndKindsInPreferenceOrder) {
  using P = Platform;
  using K = ArtifactKind;
  struct Case {
    const char* name;
    Profile profile;
    std::vector<ReleaseCandidate> candidates;
    // Empty when nothing may be chosen. The native value of such a row is then a filler, because
    // the loop moves on before comparing it.
    std::optional<std::size_t> index;
    bool native;
  };
  Profile deb = machine(OsFamily::Linux, Arch::X64);
  deb.package_family = PackageFamily::Deb;
  Profile musl = machine(OsFamily::Linux, Arch::X64);
  musl.package_family = PackageFamily::Deb;
  musl.libc = Libc{LibcKind::Musl, std::nullopt};
  const Case cases[] = {
      {"windows arm64: own platform before kind",
       machine(OsFamily::Windows, Arch::Arm64),
       {candidate(P::WindowsX64, K::Msi), candidate(P::WindowsArm64, K::Zip)},
       1,
       true},
      {"windows arm64 falls back to x64",
       machine(OsFamily::Windows, Arch::Arm64),
       {candidate(P::WindowsX64, K::Msi)},
       0,
       false},
      {"windows x64 never takes arm64",
       machine(OsFamily::Windows, Arch::X64),
       {candidate(P::WindowsArm64, K::Msi)},
       std::nullopt,
       true},
      {"windows x86 takes nothing",
       machine(OsFamily::Windows, Arch::X86),
       {candidate(P::WindowsX64, K::Msi)},
       std::nullopt,
       true},
      {"kind before list order",
       machine(OsFamily::Windows, Arch::X64),
       {candidate(P::WindowsX64, K::Zip), candidate(P::WindowsX64, K::Msi)},
       1,
       true},
      {"a kind the system does not take",
       machine(OsFamily::Windows, Arch::X64),
       {candidate(P::WindowsX64, K::Deb)},
       std::nullopt,
       true},
      {"macos arm64 falls back to x64",
       machine(OsFamily::Macos, Arch::Arm64),
       {candidate(P::MacosX64, K::Dmg), candidate(P::WindowsArm64, K::Msi)},
       0,
       false},
      {"linux arm64 has no emulated platform",
       machine(OsFamily::Linux, Arch::Arm64),
       {candidate(P::LinuxX64, K::TarGz)},
       std::nullopt,
       true},
      {"deb family prefers deb",
       deb,
       {candidate(P::LinuxX64, K::TarGz), candidate(P::LinuxX64, K::AppImage), candidate(P::LinuxX64, K::Deb)},
       2,
       true},
      {"musl takes only tar.gz", musl, {candidate(P::LinuxX64, K::Deb), candidate(P::LinuxX64, K::TarGz)}, 1, true},
      {"no platform for other systems",
       machine(OsFamily::Other, Arch::X64),
       {candidate(P::WindowsX64, K::Msi)},
       std::nullopt,
       true},
  };
  for (const auto& c : cases) {
    const auto choice = select_candidate(c.profile, c.candidates);
    // Has to stop the test on a mismatch, since the lines below read c.index, which is empty in
    // rows without a choice.
    ASSERT_EQ(choice.has_value(), c.index.has_value()) << c.name;
    if (!choice) continue;
    EXPECT_EQ(choice->index, *c.index) << c.name;
    EXPECT_EQ(choice->native, c.native) << c.name;
    EXPECT_EQ(choice->platform, c.candidates[*c.index].platform) << c.name;
    EXPECT_EQ(choice->kind, c.candidates[*c.index].kind) << c.name;
  }
}

TEST(SelectCandidate, OutcomesAndTheirFindings) {
  const Profile arm = machine(OsFamily::Windows, Arch::Arm64);
  // An x64 build on Arm64 hardware is usable, but not free of remarks: the single finding is the
  // emulation itself.
  const auto emulated = select_candidate(arm, {candidate(Platform::WindowsX64, ArtifactKind::Msi)});
  ASSERT_TRUE(emulated);
  EXPECT_EQ(emulated->outcome, CandidateOutcome::FitsWithWarnings);
  ASSERT_EQ(emulated->findings.size(), 1u);
  EXPECT_EQ(emulated->findings[0].code, "emulated_build");

  const Profile x64 = machine(OsFamily::Windows, Arch::X64);
  // Both candidates share platform and kind. The first needs 100000 MB of RAM against 8192, so the
  // search goes on to the second, and the blocked one leaves no finding behind.
  const auto fits = select_candidate(x64, {candidate(Platform::WindowsX64, ArtifactKind::Msi, needs_ram(100000)),
                                           candidate(Platform::WindowsX64, ArtifactKind::Msi)});
  ASSERT_TRUE(fits);
  EXPECT_EQ(fits->outcome, CandidateOutcome::Fits);
  EXPECT_EQ(fits->index, 1u);
  EXPECT_TRUE(fits->findings.empty());

  // Every candidate blocked: the first one tried, with its blocking findings before its warnings.
  Requirements heavy = needs_ram(100000);
  // Together with the RAM need this breaks two limits, as 20000 MB of disk exceeds the 10000 free.
  // The CPU feature adds a warning on this Arm64 machine, where the check is skipped.
  heavy.cpu_features = {"avx512f"};
  heavy.disk_mb = 20000;
  Profile no_gpu_arm = arm;
  const auto blocked =
      select_candidate(no_gpu_arm, {candidate(Platform::WindowsX64, ArtifactKind::Msi, needs_ram(50000)),
                                    candidate(Platform::WindowsArm64, ArtifactKind::Zip, heavy)});
  ASSERT_TRUE(blocked);
  EXPECT_EQ(blocked->outcome, CandidateOutcome::Blocked);
  // "First one tried" is not the first in the list: the Arm64 build at index 1 comes before the
  // x64 build at index 0, because the machine's own platform leads.
  EXPECT_EQ(blocked->index, 1u);
  EXPECT_TRUE(blocked->native);
  std::vector<std::string> codes;
  for (const auto& f : blocked->findings) codes.push_back(f.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"ram_below_requirement", "disk_space_low", "cpu_check_skipped"}));

  Profile plain = x64;
  plain.emulated = false;
  Requirements wants = needs_ram(100000);
  wants.cpu_features = {"avx512f"};
  wants.gpu = GpuRequirement::Recommended;
  // On x64 hardware the CPU features are really compared, so the code is cpu_feature_missing
  // instead of cpu_check_skipped, and the recommended GPU comes last.
  const auto ordered = select_candidate(plain, {candidate(Platform::WindowsX64, ArtifactKind::Msi, wants)});
  ASSERT_TRUE(ordered);
  codes.clear();
  for (const auto& f : ordered->findings) codes.push_back(f.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"ram_below_requirement", "cpu_feature_missing", "gpu_recommended"}));
}

TEST(SelectRelease, WalksTheEntriesOfOneProduct) {
  const Profile x64 = machine(OsFamily::Windows, Arch::X64);
  const std::string& base = kBase;
  const std::vector<IndexEntry> entries = {
      entry("other", Platform::WindowsX64, "other.msi"), entry("app", Platform::WindowsX64, "app.exe"),
      entry("App", Platform::WindowsX64, "upper.msi"),   entry("app", Platform::WindowsArm64, "arm/app.msi"),
      entry("app", Platform::WindowsX64, "x64/app.zip"), entry("app", Platform::WindowsX64, "x64/app.msi"),
  };
  // Entry 0 is another product, entry 1 has no known kind, and entry 2 differs in case, so none of
  // them becomes a candidate. Entries 3, 4 and 5 become candidates 0, 1 and 2; the Msi at 2 beats
  // the Zip at 1, hence entry index 5.
  const auto selection = select_release(x64, entries, "app", base);
  const auto* chosen = std::get_if<ReleaseSelection::Chosen>(&selection.result);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->entry_index, 5u);
  EXPECT_EQ(chosen->choice.index, 2u);  // among the three candidates of "app"
  EXPECT_EQ(chosen->choice.kind, ArtifactKind::Msi);

  // Two ways to the same result: no entry carries the name, or, for the X86 machine, candidates
  // exist but no platform suits it.
  EXPECT_EQ(select_release(x64, entries, "missing", base), ReleaseSelection{ReleaseSelection::NoBuild{}});
  EXPECT_EQ(select_release(machine(OsFamily::Windows, Arch::X86), entries, "app", base),
            ReleaseSelection{ReleaseSelection::NoBuild{}});
}

TEST(SelectRelease, AnAddressThatCannotBeFormedFailsTheWholeSelection) {
  const Profile x64 = machine(OsFamily::Windows, Arch::X64);
  const std::vector<IndexEntry> entries = {
      entry("app", Platform::WindowsX64, "good/app.msi"),
      entry("other", Platform::WindowsX64, "../other.msi"),  // another product's: not looked at
      entry("app", Platform::LinuxX64, "/abs/app.deb"),      // this product's, for another system
  };
  // The first entry alone would have been chosen. Addresses of the product's entries are formed
  // before platforms are compared, so the Linux entry fails a Windows selection.
  EXPECT_EQ(select_release(x64, entries, "app", kBase),
            ReleaseSelection{ReleaseSelection::Failed{FeedError::InvalidUrl}});
  // Without the Linux entry the selection succeeds, although the other product's bad address is
  // still in the list.
  EXPECT_TRUE(std::holds_alternative<ReleaseSelection::Chosen>(
      select_release(x64, {entries[0], entries[1]}, "app", kBase).result));
}

}  // namespace
}  // namespace tolvane::feed
