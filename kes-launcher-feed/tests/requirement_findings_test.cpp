// A build's requirements against machine profiles: which findings block, which only warn, in
// which order, and with which words.

#include "feed/requirement_findings.h"

#include <gtest/gtest.h>

namespace tolvane::feed {
namespace {

// Reduces findings to their codes, in order, so the tables below pin which findings appear and
// where without repeating the wording.
std::vector<std::string> codes(const std::vector<RequirementFinding>& findings) {
  std::vector<std::string> out;
  for (const auto& f : findings) out.push_back(f.code);
  return out;
}

// The baseline that the tests alter one part at a time. It meets ordinary requirements, so a
// finding comes from the altered part or from the requirement under test. The adapter has a name
// and no other data, which is enough to count as present.
Profile windows_x64() {
  Profile p;
  p.os = OsFamily::Windows;
  p.windows_build = 22631;
  p.native_arch = Arch::X64;
  p.process_arch = Arch::X64;
  p.cpu.features = {"sse4.2", "avx", "avx2"};
  p.ram_mb = 16384;
  p.disk_free_mb = 50000;
  p.gpus = {{"Example Adapter", std::nullopt, std::nullopt}};
  return p;
}

Requirements disk_only(std::uint64_t mb) {
  Requirements r;
  r.disk_mb = mb;
  return r;
}

// Comparing with an empty CandidateFindings covers both lists at once, blocking and warnings.
TEST(EvaluateCandidate, NativeBuildWithEnoughDiskHasNoFindings) {
  EXPECT_EQ(evaluate_candidate(windows_x64(), disk_only(100), true), CandidateFindings{});
}

// Memory at or above the requirement gives nothing, memory from three quarters up to the
// requirement warns, and less than three quarters blocks. An unknown amount only warns that the
// check was skipped.
TEST(EvaluateCandidate, MemoryThreeQuartersRule) {
  struct Case {
    std::optional<std::uint64_t> machine;
    std::uint64_t required;
    std::vector<std::string> blocking, warnings;
  };
  const std::vector<std::string> ram = {"ram_below_requirement"};
  // For 4000 MB the border is 3000: 4 × 3000 = 12000 equals 3 × 4000 and warns, while 4 × 2999 =
  // 11996 is below it and blocks. In plain 64-bit arithmetic the first huge case would wrap to
  // 2^64 - 8 against 2^64 - 3 and block, although the machine is just one short of the
  // requirement.
  const Case cases[] = {
      {3000, 4000, {}, ram},  // 4 × 3000 is not below 3 × 4000
      {2999, 4000, ram, {}},
      {4000, 4000, {}, {}},
      {0, 1, ram, {}},
      // Products that need more than 64 bits.
      {UINT64_MAX - 1, UINT64_MAX, {}, ram},
      {UINT64_MAX / 4 * 3 - 1, UINT64_MAX, ram, {}},
      {std::nullopt, 4000, {}, {"check_skipped"}},
  };
  for (const auto& c : cases) {
    Profile p = windows_x64();
    p.ram_mb = c.machine;
    Requirements r;
    r.ram_mb = c.required;
    const auto found = evaluate_candidate(p, r, true);
    // Unknown memory is printed as 0, the same label as the case with a real 0.
    EXPECT_EQ(codes(found.blocking), c.blocking) << c.machine.value_or(0);
    EXPECT_EQ(codes(found.warnings), c.warnings) << c.machine.value_or(0);
  }
}

// Compares whole findings, so code, English and Arabic are all fixed. The memory is exactly three
// quarters of the requirement, which places it among the warnings while the Windows build and the
// disk space block.
TEST(EvaluateCandidate, Words) {
  Profile p = windows_x64();
  p.ram_mb = 3000;
  p.disk_free_mb = 10;
  Requirements r;
  r.ram_mb = 4000;
  r.disk_mb = 20;
  r.min_os = MinOs{19041, std::nullopt, std::nullopt};
  p.windows_build = 19040;
  const auto found = evaluate_candidate(p, r, true);
  EXPECT_EQ(found.blocking, (std::vector<RequirementFinding>{
                                {"windows_too_old", "Needs Windows build 19041; this computer has build 19040",
                                 "يتطلب Windows بالبنية 19041 أو أحدث؛ بنية هذا الجهاز هي 19040"},
                                {"disk_space_low", "Needs 20 MB free disk space; the install volume has 10 MB",
                                 "يتطلب مساحة خالية قدرها 20 ميغابايت؛ المتوفر على قرص التثبيت 10 ميغابايت"},
                            }));
  EXPECT_EQ(found.warnings,
            (std::vector<RequirementFinding>{{"ram_below_requirement", "Needs 4000 MB RAM; this computer has 3000 MB",
                                              "يتطلب ذاكرة بسعة 4000 ميغابايت؛ المتوفر في هذا الجهاز 3000 ميغابايت"}}));

  // The code is the same whatever was not measured; only the name passed in, one per language,
  // tells such findings apart.
  EXPECT_EQ(unmeasured_finding("free disk space", "المساحة الخالية على القرص"),
            (RequirementFinding{"check_skipped", "Could not check free disk space; the measurement is unavailable",
                                "تعذر التحقق من المساحة الخالية على القرص لعدم توفر بيانات القياس"}));
}

// Each system reads its own part of the minimum: Windows the build, macOS the version, Linux the
// glibc version. A part meant for another system has no effect, and a value that is unknown or
// cannot be compared warns instead of blocking.
TEST(EvaluateCandidate, MinimumOperatingSystem) {
  struct Case {
    const char* name;
    OsFamily os;
    std::optional<std::uint32_t> windows_build;
    std::optional<std::string> os_version;
    std::optional<Libc> libc;
    MinOs min_os;
    std::vector<std::string> blocking, warnings;
  };
  const Libc glibc_236{LibcKind::Glibc, "2.36"};
  // The minimum is written as Windows build, macOS version, glibc version. Musl blocks by its
  // kind, without comparing its 1.2.4 to 2.31. "13" satisfies "13.0" because a missing part counts
  // as zero, while "13.0b" is no dotted version and leads to a skipped check.
  const Case cases[] = {
      {"windows equal", OsFamily::Windows, 19041, {}, {}, {19041, {}, {}}, {}, {}},
      {"windows older", OsFamily::Windows, 19040, {}, {}, {19041, {}, {}}, {"windows_too_old"}, {}},
      {"windows build unknown", OsFamily::Windows, {}, {}, {}, {19041, {}, {}}, {}, {"check_skipped"}},
      {"windows ignores the other parts", OsFamily::Windows, 19041, {}, {}, {{}, "99", "9.99"}, {}, {}},
      {"macos equal with fewer parts", OsFamily::Macos, {}, "13", {}, {{}, "13.0", {}}, {}, {}},
      {"macos older", OsFamily::Macos, {}, "12.7.4", {}, {{}, "13.0", {}}, {"macos_too_old"}, {}},
      {"macos newer", OsFamily::Macos, {}, "14.1", {}, {{}, "13.0", {}}, {}, {}},
      {"macos version with a letter", OsFamily::Macos, {}, "13.0b", {}, {{}, "13.0", {}}, {}, {"check_skipped"}},
      {"macos version unknown", OsFamily::Macos, {}, {}, {}, {{}, "13.0", {}}, {}, {"check_skipped"}},
      {"glibc newer", OsFamily::Linux, {}, {}, glibc_236, {{}, {}, "2.31"}, {}, {}},
      {"glibc older", OsFamily::Linux, {}, {}, glibc_236, {{}, {}, "2.38"}, {"glibc_too_old"}, {}},
      {"musl", OsFamily::Linux, {}, {}, Libc{LibcKind::Musl, "1.2.4"}, {{}, {}, "2.31"}, {"glibc_required"}, {}},
      {"glibc without version", OsFamily::Linux, {}, {}, Libc{}, {{}, {}, "2.31"}, {}, {"check_skipped"}},
      {"libc unknown", OsFamily::Linux, {}, {}, {}, {{}, {}, "2.31"}, {}, {"check_skipped"}},
      {"a minimum that is no version", OsFamily::Linux, {}, {}, glibc_236, {{}, {}, "2.x"}, {}, {"check_skipped"}},
      {"linux ignores the windows part", OsFamily::Linux, {}, {}, {}, {99999, {}, {}}, {}, {}},
      {"other systems have no minimum", OsFamily::Other, {}, {}, {}, {99999, "99", "9.99"}, {}, {}},
  };
  for (const auto& c : cases) {
    // The Windows baseline serves for the other systems too. All four system fields are
    // overwritten below, so its build 22631 cannot stand in for a build the case leaves unknown.
    Profile p = windows_x64();
    p.os = c.os;
    p.windows_build = c.windows_build;
    p.os_version = c.os_version;
    p.libc = c.libc;
    Requirements r;
    r.min_os = c.min_os;
    const auto found = evaluate_candidate(p, r, true);
    EXPECT_EQ(codes(found.blocking), c.blocking) << c.name;
    EXPECT_EQ(codes(found.warnings), c.warnings) << c.name;
  }

  Profile mac = windows_x64();
  mac.os = OsFamily::Macos;
  mac.os_version = "12.7.4";
  Requirements r;
  r.min_os = MinOs{{}, "13.0", {}};
  EXPECT_EQ(evaluate_candidate(mac, r, true).blocking[0].en, "Needs macOS 13.0; this computer has macOS 12.7.4");
}

// The last argument says whether the build is native. With empty requirements, the findings here
// come from emulation alone, and they all warn without blocking.
TEST(EvaluateCandidate, EmulationAndRosetta) {
  Profile mac = windows_x64();
  mac.os = OsFamily::Macos;
  mac.native_arch = Arch::Arm64;
  // rosetta_installed has three states: unset gives a skipped check, false reports Rosetta as
  // missing, and true adds nothing to the emulation warning.
  const auto unknown = evaluate_candidate(mac, {}, false);
  EXPECT_TRUE(unknown.blocking.empty());
  EXPECT_EQ(codes(unknown.warnings), (std::vector<std::string>{"emulated_build", "check_skipped"}));
  EXPECT_EQ(unknown.warnings[1].en, "Could not check Rosetta availability; the measurement is unavailable");

  mac.rosetta_installed = false;
  EXPECT_EQ(codes(evaluate_candidate(mac, {}, false).warnings),
            (std::vector<std::string>{"emulated_build", "rosetta_missing"}));
  mac.rosetta_installed = true;
  EXPECT_EQ(codes(evaluate_candidate(mac, {}, false).warnings), std::vector<std::string>{"emulated_build"});
  // Windows on ARM has no Rosetta question.
  EXPECT_EQ(codes(evaluate_candidate(windows_x64(), {}, false).warnings), std::vector<std::string>{"emulated_build"});
}

// Features are compared only for a native build in a process that is not emulated, on a known
// architecture. Otherwise one skipped check replaces the comparison, however many features are
// required.
TEST(EvaluateCandidate, ProcessorFeatures) {
  struct Case {
    const char* name;
    Arch native_arch;
    bool emulated;
    bool native;
    std::vector<std::string> required;
    std::vector<std::string> blocking, warnings;
  };
  // The baseline has sse4.2, avx and avx2, so of avx512f, avx2 and fma two are missing and each
  // gets its own blocking finding. For the emulated build the same kind of gap yields a single
  // skipped check after the emulation warning. An empty requirement gives no finding even where
  // the check could not have run.
  const Case cases[] = {
      {"present, letter case ignored", Arch::X64, false, true, {"AVX2", "sse4.2"}, {}, {}},
      {"missing ones listed in order",
       Arch::X64,
       false,
       true,
       {"avx512f", "avx2", "fma"},
       {"cpu_feature_missing", "cpu_feature_missing"},
       {}},
      {"machine architecture unknown", Arch::Other, false, true, {"avx2"}, {}, {"cpu_check_skipped"}},
      {"process emulated", Arch::X64, true, true, {"avx2"}, {}, {"cpu_check_skipped"}},
      {"emulated build", Arch::X64, false, false, {"avx512f", "fma"}, {}, {"emulated_build", "cpu_check_skipped"}},
      {"no features required", Arch::Other, true, true, {}, {}, {}},
  };
  for (const auto& c : cases) {
    Profile p = windows_x64();
    p.native_arch = c.native_arch;
    p.emulated = c.emulated;
    Requirements r;
    r.cpu_features = c.required;
    const auto found = evaluate_candidate(p, r, c.native);
    EXPECT_EQ(codes(found.blocking), c.blocking) << c.name;
    EXPECT_EQ(codes(found.warnings), c.warnings) << c.name;
  }
  // The message repeats the feature as the requirement spells it, in capitals here, although
  // matching ignores letter case.
  Profile p = windows_x64();
  Requirements r;
  r.cpu_features = {"AVX512F"};
  EXPECT_EQ(evaluate_candidate(p, r, true).blocking[0].en,
            "Needs CPU feature AVX512F; it is unavailable to this process");
}

TEST(EvaluateCandidate, DisplayAdapter) {
  struct Case {
    bool has_adapter;
    std::optional<GpuRequirement> gpu;
    std::vector<std::string> blocking, warnings;
  };
  // Only the presence of an adapter matters. Without one, Required blocks and Recommended warns,
  // and an unset requirement behaves like None.
  const Case cases[] = {
      {false, GpuRequirement::Required, {"gpu_required"}, {}},
      {false, GpuRequirement::Recommended, {}, {"gpu_recommended"}},
      {false, GpuRequirement::None, {}, {}},
      {false, std::nullopt, {}, {}},
      {true, GpuRequirement::Required, {}, {}},
  };
  for (const auto& c : cases) {
    Profile p = windows_x64();
    if (!c.has_adapter) p.gpus.clear();
    Requirements r;
    r.gpu = c.gpu;
    const auto found = evaluate_candidate(p, r, true);
    EXPECT_EQ(codes(found.blocking), c.blocking);
    EXPECT_EQ(codes(found.warnings), c.warnings);
  }
}

// Makes five checks report at once to fix their order. Blocking findings and warnings are separate
// lists, each in order of evaluation: memory before processor in one, then Windows build, disk
// space and adapter in the other. Memory blocks since 4 × 1000 is below 3 × 4000.
TEST(EvaluateCandidate, EvaluationOrderAcrossChecks) {
  Profile p = windows_x64();
  p.ram_mb = 1000;
  p.disk_free_mb = std::nullopt;
  p.windows_build.reset();
  p.gpus.clear();
  Requirements r;
  r.min_os = MinOs{19041, {}, {}};
  r.ram_mb = 4000;
  r.disk_mb = 10;
  r.cpu_features = {"avx512f"};
  r.gpu = GpuRequirement::Recommended;
  const auto found = evaluate_candidate(p, r, true);
  EXPECT_EQ(codes(found.blocking), (std::vector<std::string>{"ram_below_requirement", "cpu_feature_missing"}));
  EXPECT_EQ(codes(found.warnings), (std::vector<std::string>{"check_skipped", "check_skipped", "gpu_recommended"}));
  // Two warnings share the code check_skipped, so only their words show that the system check
  // comes before the disk check.
  EXPECT_EQ(found.warnings[0].en, "Could not check Windows build; the measurement is unavailable");
  EXPECT_EQ(found.warnings[1].ar, "تعذر التحقق من المساحة الخالية على القرص لعدم توفر بيانات القياس");
}

TEST(DottedVersions, ParseAndCompare) {
  // A version is one or more runs of digits joined by single dots, with no sign, space or empty
  // part. Each part must fit in 32 bits: 4294967295 parses and 4294967296 does not.
  EXPECT_EQ(parse_dotted_version("2.36"), (std::vector<std::uint32_t>{2, 36}));
  EXPECT_EQ(parse_dotted_version("4294967295"), (std::vector<std::uint32_t>{4294967295u}));
  for (const std::string& bad : std::vector<std::string>{"", " 1", "1 ", "1..2", ".1", "1.", "+1", "-1", "4294967296",
                                                         "1.a", std::string(129, '1')}) {
    EXPECT_EQ(parse_dotted_version(bad), std::nullopt) << bad;
  }
  // Leading zeros do not count against the 32-bit range, so even 128 of them parse.
  EXPECT_TRUE(parse_dotted_version(std::string(128, '0')));

  // Parts are compared as numbers from the left, with missing ones taken as zero: 2.9 is below
  // 2.10 because 9 < 10, and 13.1 is above 13.0.9 because the second part already decides. The
  // order describes the first text relative to the second, and if either fails to parse there is
  // none.
  const std::tuple<std::string, std::string, DottedOrder> cases[] = {
      {"13", "13.0", DottedOrder::Equal},          {"13.0.0", "13", DottedOrder::Equal},
      {"12.7.4", "13.0", DottedOrder::Less},       {"13.1", "13.0.9", DottedOrder::Greater},
      {"2.9", "2.10", DottedOrder::Less},          {"013", "13", DottedOrder::Equal},
      {"13.0b", "13", DottedOrder::NotComparable}, {"13", "", DottedOrder::NotComparable},
  };
  for (const auto& [a, b, order] : cases) EXPECT_EQ(compare_dotted_versions(a, b), order) << a << " vs " << b;
}

}  // namespace
}  // namespace tolvane::feed
