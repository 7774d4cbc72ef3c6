// The Windows probe on registry fixtures: edition and build, native architecture, processor name,
// display adapters, and the notes for every value it cannot use.

#include "feed/windows_probe.h"

#include <gtest/gtest.h>

#include "fake_system.h"
#include "feed/machine_probe.h"
#include "platform/registry.h"
#include "testsupport/registry_fixture.h"

namespace tolvane::feed {
namespace {

using platform::RegistryValue;
using testsupport::RegistryFixture;

// Key paths are written without their hive; Machine adds LocalMachine and the 64-bit view when it
// stores a value under them.
constexpr std::string_view kVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr std::string_view kEnvironment = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr std::string_view kProcessor = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
// Display adapters are numbered subkeys of this device class key, so adapter() appends "\0000",
// "\0001" and so on to it.
constexpr std::string_view kDisplay =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";

// The tests compare notes by their full text, so rewording one of these in the probe means
// changing it here as well.
const std::string kEditionNote = "Windows edition name was unavailable.";
const std::string kBuildNote = "Windows build number was unavailable or malformed.";
const std::string kUbrNote = "Windows update revision was unavailable.";

// A registry that holds the machine keys in the 64-bit view.
class Machine {
 public:
  // Returns the machine itself so that a test can chain its keys. A test that needs another view
  // has to go through the registry member instead.
  Machine& set(std::string_view key, std::string_view name, RegistryValue value) {
    registry.set(platform::Hive::LocalMachine, key, name, std::move(value), platform::RegistryView::Bits64);
    return *this;
  }
  Machine& text(std::string_view key, std::string_view name, std::string_view value) {
    return set(key, name, RegistryValue::text(value));
  }
  // Describes one adapter as a subkey of the display class key. An argument of nullopt leaves that
  // value out of the registry, which is a different case from a value that is present but blank:
  // the probe notes the first name as unavailable and the second as malformed.
  Machine& adapter(std::string_view subkey, std::optional<std::string_view> description,
                   std::optional<std::string_view> provider, std::optional<RegistryValue> memory) {
    const std::string key = std::string(kDisplay) + "\\" + std::string(subkey);
    // Adding the key first makes the subkey exist even when no value is written to it.
    registry.add_key(platform::Hive::LocalMachine, key, platform::RegistryView::Bits64);
    if (description) text(key, "DriverDesc", *description);
    if (provider) text(key, "ProviderName", *provider);
    // The memory value keeps whatever registry type the caller chose, so cases can store a QWORD,
    // raw bytes or a type the probe refuses.
    if (memory) set(key, "HardwareInformation.qwMemorySize", std::move(*memory));
    return *this;
  }

  // Each call starts from a new Profile, so notes and adapters do not pile up when a machine is
  // probed again.
  Profile probe() const {
    Profile profile;
    probe_windows(profile, registry);
    return profile;
  }

  // Public because some tests add bare keys, 32-bit values or unreadable subkeys, which the
  // helpers above do not cover.
  testsupport::RegistryFixture registry;
};

// Drops each note that equals one of the others and keeps the rest in their order, repeats
// included. Tests can then compare one probe step exactly while the steps without fixtures report
// their missing keys. A dropped note is not itself checked: its absence would go unnoticed.
std::vector<std::string> without(std::vector<std::string> notes, const std::vector<std::string>& others) {
  std::erase_if(notes,
                [&](const std::string& n) { return std::find(others.begin(), others.end(), n) != others.end(); });
  return notes;
}

// Only the notes of the version step: the other steps find nothing in these fixtures.
std::vector<std::string> version_notes(const Profile& profile) {
  return without(profile.notes, {"Windows native CPU architecture registry probe failed.",
                                 "Windows CPU brand registry probe failed.", "Windows GPU registry probe failed."});
}

// Covers how the edition, build and revision combine. The version text is the build, followed by a
// dot and the revision if there is one: 22631 and 4317 give "22631.4317", while a build alone
// gives "19045". Without a usable build there is no version text, yet the revision is still stored
// by itself.
TEST(WindowsProbe, EditionBuildAndRevision) {
  struct Case {
    const char* name;
    // The registry input of a case; nullopt means the value is not written. The rows below fill
    // the members by position, so a new member in the middle would shift every row.
    std::optional<RegistryValue> product, build_number, build, ubr;
    std::optional<std::string> os_name, os_version;
    std::optional<std::uint32_t> windows_build, windows_ubr;
    std::vector<std::string> notes;
  };
  using V = RegistryValue;
  const auto none = std::nullopt;
  // From build 22000 on, "Windows 10" in the name becomes "Windows 11" unless the name mentions
  // Server; 19045 keeps its name. CurrentBuild stands in only if CurrentBuildNumber is missing or
  // not text: a text such as "22631a" or "" is malformed and gets no fallback, even with a good
  // "19045" beside it. 4294967296 is 2^32, one more than 32 bits can hold. A missing or unusable
  // name falls back to "Windows", or to "Windows 11" from 22000.
  const Case cases[] = {
      {"Windows 10 name on a Windows 11 build",
       V::text("Windows 10 Pro"),
       V::text("22631"),
       none,
       V::dword(4317),
       "Windows 11 Pro",
       "22631.4317",
       22631,
       4317,
       {}},
      {"every occurrence is replaced",
       V::text("Windows 10 Pro for Windows 10 Workstations"),
       V::text("22000"),
       none,
       V::dword(1),
       "Windows 11 Pro for Windows 11 Workstations",
       "22000.1",
       22000,
       1,
       {}},
      {"a server keeps its name",
       V::text("Windows Server 2022 Datacenter"),
       V::text("26100"),
       none,
       V::dword(2),
       "Windows Server 2022 Datacenter",
       "26100.2",
       26100,
       2,
       {}},
      {"a Windows 10 name that mentions Server is kept",
       V::text("Windows 10 Server Preview"),
       V::text("22631"),
       none,
       V::dword(5),
       "Windows 10 Server Preview",
       "22631.5",
       22631,
       5,
       {}},
      {"a Windows 10 build keeps its name",
       V::text("Windows 10 Home"),
       V::text("19045"),
       none,
       V::dword(0),
       "Windows 10 Home",
       "19045.0",
       19045,
       0,
       {}},
      {"no name below 22000",
       none,
       V::text("19045"),
       none,
       V::dword(3),
       "Windows",
       "19045.3",
       19045,
       3,
       {kEditionNote}},
      {"no name from 22000",
       none,
       V::text("22000"),
       none,
       V::dword(3),
       "Windows 11",
       "22000.3",
       22000,
       3,
       {kEditionNote}},
      {"a name that cleans to nothing",
       V::text(" \t "),
       V::text("22000"),
       none,
       V::dword(3),
       "Windows 11",
       "22000.3",
       22000,
       3,
       {kEditionNote}},
      {"a name that is not text",
       V::dword(10),
       V::text("19045"),
       none,
       V::dword(3),
       "Windows",
       "19045.3",
       19045,
       3,
       {kEditionNote}},
      {"no name and no build", none, none, none, none, none, none, none, none, {kEditionNote, kBuildNote, kUbrNote}},
      {"build 0",
       V::text("Windows 10 Pro"),
       V::text("0"),
       none,
       V::dword(1),
       "Windows 10 Pro",
       none,
       none,
       1,
       {kBuildNote}},
      {"empty build text",
       V::text("Windows 10 Pro"),
       V::text(""),
       V::text("19045"),
       V::dword(1),
       "Windows 10 Pro",
       none,
       none,
       1,
       {kBuildNote}},
      {"build with a letter, no fallback",
       V::text("Windows 10 Pro"),
       V::text("22631a"),
       V::text("19045"),
       V::dword(1),
       "Windows 10 Pro",
       none,
       none,
       1,
       {kBuildNote}},
      {"build beyond 32 bits",
       V::text("Windows 10 Pro"),
       V::text("4294967296"),
       none,
       none,
       "Windows 10 Pro",
       none,
       none,
       none,
       {kBuildNote, kUbrNote}},
      {"build with blanks around it",
       V::text("Windows 10 Pro"),
       V::text(" 19045 "),
       none,
       V::dword(7),
       "Windows 10 Pro",
       "19045.7",
       19045,
       7,
       {}},
      {"missing build number, CurrentBuild used",
       V::text("Windows 10 Pro"),
       none,
       V::text("19045"),
       V::dword(7),
       "Windows 10 Pro",
       "19045.7",
       19045,
       7,
       {}},
      {"build number not text, CurrentBuild used",
       V::text("Windows 10 Pro"),
       V::dword(19045),
       V::text("19041"),
       V::dword(7),
       "Windows 10 Pro",
       "19041.7",
       19041,
       7,
       {}},
      {"revision as text",
       V::text("Windows 10 Pro"),
       V::text("19045"),
       none,
       V::text("4317"),
       "Windows 10 Pro",
       "19045",
       19045,
       none,
       {kUbrNote}},
      {"revision DWORD of 8 bytes",
       V::text("Windows 10 Pro"),
       V::text("19045"),
       none,
       V{platform::RegistryType::Dword, {1, 0, 0, 0, 0, 0, 0, 0}},
       "Windows 10 Pro",
       "19045",
       19045,
       none,
       {kUbrNote}},
      {"revision big-endian DWORD",
       V::text("Windows 10 Pro"),
       V::text("19045"),
       none,
       V::dword_big_endian(4317),
       "Windows 10 Pro",
       "19045.4317",
       19045,
       4317,
       {}},
      {"revision without build",
       V::text("Windows 10 Pro"),
       none,
       none,
       V::dword(4317),
       "Windows 10 Pro",
       none,
       none,
       4317,
       {kBuildNote}},
  };
  for (const auto& c : cases) {
    Machine m;
    // The key must exist even in the case without values. Otherwise the probe would report the
    // whole version step as failed, with one note, instead of one note for each missing value.
    m.registry.add_key(platform::Hive::LocalMachine, kVersion, platform::RegistryView::Bits64);
    if (c.product) m.set(kVersion, "ProductName", *c.product);
    if (c.build_number) m.set(kVersion, "CurrentBuildNumber", *c.build_number);
    if (c.build) m.set(kVersion, "CurrentBuild", *c.build);
    if (c.ubr) m.set(kVersion, "UBR", *c.ubr);
    const Profile p = m.probe();
    EXPECT_EQ(p.os_name, c.os_name) << c.name;
    EXPECT_EQ(p.os_version, c.os_version) << c.name;
    EXPECT_EQ(p.windows_build, c.windows_build) << c.name;
    EXPECT_EQ(p.windows_ubr, c.windows_ubr) << c.name;
    // Order counts here: the edition note comes first, then the build note, then the revision
    // note.
    EXPECT_EQ(version_notes(p), c.notes) << c.name;
  }
}

TEST(WindowsProbe, VersionKeyMissingGivesOneNote) {
  // Values in the 32-bit view only do not count: the probe reads the 64-bit view.
  Machine m;
  // Goes past Machine::set, which would store the value in the 64-bit view where the probe finds
  // it.
  m.registry.set(platform::Hive::LocalMachine, kVersion, "ProductName", RegistryValue::text("Windows 10 Pro"),
                 platform::RegistryView::Bits32);
  const Profile p = m.probe();
  // With the key missing the name stays unset; the generic "Windows" is used only when the key is
  // there but its name is not.
  EXPECT_EQ(p.os_name, std::nullopt);
  EXPECT_EQ(version_notes(p), std::vector<std::string>{"Windows version registry probe failed."});
}

// The profile counts as emulated when the native architecture is recognised and differs from the
// x64 process, so both ARM64 and x86 give true. An architecture that stays Other never does,
// whatever the reason.
TEST(WindowsProbe, NativeArchitectureAndEmulation) {
  struct Case {
    std::optional<RegistryValue> value;
    Arch arch;
    bool emulated;
    std::vector<std::string> notes;
  };
  // A missing value or one that is not text counts as a failed probe. Text that matches no known
  // architecture, blanks included, counts as unrecognized.
  const std::string failed = "Windows native CPU architecture registry probe failed.";
  const std::string unrecognized = "Windows native CPU architecture was unrecognized.";
  const Case cases[] = {
      {RegistryValue::text("AMD64"), Arch::X64, false, {}},
      {RegistryValue::text("ARM64"), Arch::Arm64, true, {}},
      {RegistryValue::text("x86"), Arch::X86, true, {}},
      {RegistryValue::text("IA64"), Arch::Other, false, {unrecognized}},
      {RegistryValue::text("  "), Arch::Other, false, {unrecognized}},
      {RegistryValue::dword(9), Arch::Other, false, {failed}},
      {std::nullopt, Arch::Other, false, {failed}},
  };
  for (const auto& c : cases) {
    Machine m;
    // The key is present in every case, so the nullopt row tests a missing value rather than a
    // missing key.
    m.registry.add_key(platform::Hive::LocalMachine, kEnvironment, platform::RegistryView::Bits64);
    if (c.value) m.set(kEnvironment, "PROCESSOR_ARCHITECTURE", *c.value);
    Profile p;  // process_arch x64, as this build
    probe_windows(p, m.registry);
    EXPECT_EQ(p.native_arch, c.arch);
    EXPECT_EQ(p.emulated, c.emulated);
    EXPECT_EQ(without(p.notes, {"Windows version registry probe failed.", "Windows CPU brand registry probe failed.",
                                "Windows GPU registry probe failed."}),
              c.notes);
  }
}

TEST(WindowsProbe, ProcessorName) {
  using namespace std::string_literals;
  Machine named;
  // The s suffix keeps the trailing NUL in the string; a plain literal would end at it when turned
  // into a string_view, and the trimming of blanks followed by a NUL would go untested.
  named.text(kProcessor, "ProcessorNameString", "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz   \0"s);
  EXPECT_EQ(named.probe().cpu.brand, "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");

  Machine blank;
  // A blank, a tab and a NUL clean to nothing. That is reported as malformed, whereas the machine
  // without the key below gets the failed note.
  blank.text(kProcessor, "ProcessorNameString", " \t\0"s);
  const Profile b = blank.probe();
  EXPECT_EQ(b.cpu.brand, std::nullopt);
  // Searches for the one note because the other steps add their own for keys this machine does not
  // have.
  EXPECT_NE(std::find(b.notes.begin(), b.notes.end(), "Windows CPU brand was malformed."), b.notes.end());

  const Profile missing = Machine().probe();
  EXPECT_NE(std::find(missing.notes.begin(), missing.notes.end(), "Windows CPU brand registry probe failed."),
            missing.notes.end());
}

std::vector<std::string> adapter_notes(const Profile& profile) {
  return without(profile.notes,
                 {"Windows version registry probe failed.", "Windows native CPU architecture registry probe failed.",
                  "Windows CPU brand registry probe failed."});
}

// Memory bytes are read as little-endian: {0, 0, 0, 0x20} is 0x20000000 bytes, or 512 MiB, and {0,
// 0, 0x10, 0, 0, 0, 0, 0} is 0x100000 bytes, or 1 MiB.
RegistryValue binary(std::vector<std::uint8_t> bytes) { return RegistryValue::binary(std::move(bytes)); }

// A known phrase in the description or provider decides the vendor; failing that, the provider's
// cleaned text is used, and a missing or blank provider leaves the vendor unset. An adapter whose
// memory cannot be used is still listed, with no size and one note.
TEST(WindowsProbe, DisplayAdapterMemoryAndVendor) {
  const std::string no_memory = "A Windows GPU memory size was unavailable or malformed.";
  struct Case {
    const char* name;
    // Not optional, unlike the provider: each case here expects an adapter in the result, and one
    // without a description is left out.
    std::string_view description;
    std::optional<std::string_view> provider;
    std::optional<RegistryValue> memory;
    std::optional<std::string> vendor;
    std::optional<std::uint64_t> vram_mb;
    std::vector<std::string> notes;
  };
  // Sizes are whole MiB: 16 << 30 bytes divided by 2^20 is 16384. One byte less than a MiB would
  // round down to 0, and 0 counts as unavailable. The type matters as much as the amount: a QWORD
  // or 4 or 8 raw bytes are accepted, while a DWORD of 1 << 30 and a run of 5 bytes are refused.
  const Case cases[] = {
      {"AMD by its description",
       "AMD Radeon RX 6800",
       "Advanced Micro Devices, Inc.",
       RegistryValue::qword(std::uint64_t{16} << 30),
       "AMD",
       16384,
       {}},
      {"NVIDIA by the provider",
       "GeForce RTX 4090",
       "NVIDIA",
       RegistryValue::qword(std::uint64_t{24} << 30),
       "NVIDIA",
       24576,
       {}},
      {"older ATI naming", "ATI Radeon HD 5450", "Mobility Co", binary({0, 0, 0, 0x20}), "AMD", 512, {}},
      {"ati without a space is no phrase",
       "Radiation Renderer",
       "Example GPU Co",
       binary({0, 0, 0x10, 0, 0, 0, 0, 0}),
       "Example GPU Co",
       1,
       {}},
      {"the first phrase in table order wins",
       "Intel Arc with NVIDIA inside",
       std::nullopt,
       std::nullopt,
       "NVIDIA",
       std::nullopt,
       {no_memory}},
      {"unknown vendor, provider cleaned",
       "Virtio GPU",
       "  Red Hat, Inc.\t",
       std::nullopt,
       "Red Hat, Inc.",
       std::nullopt,
       {no_memory}},
      {"no provider, no vendor",
       "Example Adapter",
       std::nullopt,
       RegistryValue::qword(std::uint64_t{1} << 20),
       std::nullopt,
       1,
       {}},
      {"provider that cleans to nothing",
       "Example Adapter",
       " ",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {no_memory}},
      {"memory 0",
       "Intel UHD Graphics 630",
       "Intel Corporation",
       RegistryValue::qword(0),
       "Intel",
       std::nullopt,
       {no_memory}},
      {"memory below one MiB",
       "Intel UHD Graphics 630",
       "Intel Corporation",
       RegistryValue::qword((std::uint64_t{1} << 20) - 1),
       "Intel",
       std::nullopt,
       {no_memory}},
      {"memory as a DWORD",
       "Qualcomm Adreno 690",
       "Qualcomm",
       RegistryValue::dword(1u << 30),
       "Qualcomm",
       std::nullopt,
       {no_memory}},
      {"memory as 5 bytes",
       "Microsoft Hypervisor Adapter",
       "Microsoft",
       binary({0, 0, 0, 0, 1}),
       "Microsoft",
       std::nullopt,
       {no_memory}},
  };
  for (const auto& c : cases) {
    Machine m;
    m.adapter("0000", c.description, c.provider, c.memory);
    const Profile p = m.probe();
    // An ASSERT because the checks below index gpus[0]. It ends the whole test, so later cases do
    // not run after a wrong count.
    ASSERT_EQ(p.gpus.size(), 1u) << c.name;
    EXPECT_EQ(p.gpus[0].name, c.description) << c.name;
    EXPECT_EQ(p.gpus[0].vendor, c.vendor) << c.name;
    EXPECT_EQ(p.gpus[0].vram_mb, c.vram_mb) << c.name;
    EXPECT_EQ(adapter_notes(p), c.notes) << c.name;
  }
}

// Subkeys 0000 to 0004 carry names of basic, remote, virtual or indirect displays and 0005 a blank
// one, which makes six malformed notes; 0006 has no name and gets the unavailable note.
// "Properties" and "12345" are not four-digit subkeys and are passed over without a note. Only
// 0007 remains, with 4 << 30 bytes shown as 4096 MiB.
TEST(WindowsProbe, AdaptersThatAreLeftOut) {
  const auto memory = RegistryValue::qword(std::uint64_t{4} << 30);
  Machine m;
  m.adapter("0000", "Microsoft Basic Display Adapter", "Microsoft", std::nullopt)
      .adapter("0001", "Microsoft Remote Display Adapter", "Microsoft", memory)
      .adapter("0002", "Microsoft Hyper-V Video", "Microsoft", memory)
      .adapter("0003", "Example Indirect Display Driver", "Example", memory)
      .adapter("0004", "Microsoft Basic Render Driver", "Microsoft", memory)
      .adapter("0005", " \t ", "Example", memory)
      .adapter("0006", std::nullopt, "Example", memory)
      .adapter("Properties", "Example Adapter", "Example", memory)
      .adapter("12345", "Example Adapter", "Example", memory)
      .adapter("0007", "Example Adapter", "Example", memory);
  // One subkey that cannot be enumerated costs a note but does not stop the others from being
  // read. Its note comes first in the list although it is added last here.
  m.registry.add_unreadable_subkey(platform::Hive::LocalMachine, kDisplay, platform::RegistryView::Bits64);
  const Profile p = m.probe();
  EXPECT_EQ(p.gpus, (std::vector<Gpu>{{"Example Adapter", "Example", 4096}}));
  const std::string malformed = "A Windows GPU model name was malformed.";
  // The memory note belongs to 0000, the one adapter here without a size, so memory is noted even
  // for an adapter that is then left out. Called directly, probe_windows keeps repeated notes; the
  // test of probe_machine below expects them merged.
  EXPECT_EQ(adapter_notes(p), (std::vector<std::string>{"A Windows GPU registry entry could not be enumerated.",
                                                        "A Windows GPU memory size was unavailable or malformed.",
                                                        malformed, malformed, malformed, malformed, malformed,
                                                        malformed, "A Windows GPU model name was unavailable."}));
}

TEST(WindowsProbe, DisplayClassKeyMissing) {
  const Profile p = Machine().probe();
  EXPECT_TRUE(p.gpus.empty());
  EXPECT_EQ(adapter_notes(p), std::vector<std::string>{"Windows GPU registry probe failed."});
}

// Runs the whole machine probe instead of the Windows step alone. Two identical adapters become
// one entry, and two adapters without memory share one note.
TEST(WindowsProbe, RepeatedAdaptersAndNotesAppearOnce) {
  const auto memory = RegistryValue::qword(std::uint64_t{8} << 30);
  Machine m;
  m.text(kVersion, "ProductName", "Windows 10 Pro")
      .text(kVersion, "CurrentBuildNumber", "22631")
      .set(kVersion, "UBR", RegistryValue::dword(4317))
      .text(kEnvironment, "PROCESSOR_ARCHITECTURE", "ARM64")
      .text(kProcessor, "ProcessorNameString", "Snapdragon X Elite")
      .adapter("0000", "Qualcomm Adreno X1-85", "Qualcomm", memory)
      .adapter("0001", "Qualcomm Adreno X1-85", "Qualcomm", memory)
      .adapter("0002", "First Adapter", "Example", std::nullopt)
      .adapter("0003", "Second Adapter", "Example", std::nullopt);

  test::FakeSystem system;
  system.os = platform::OperatingSystem::Windows;
  // The last check compares all notes without a filter, so the rest of the system must give no
  // cause for one; the working directory therefore lies on a mounted root.
  system.cwd = test::root();
  system.mount(test::root(), std::uint64_t{100} << 20);
  // The registry is passed by pointer, so the machine has to outlive this call. "x86_64" ends up
  // as the x64 process architecture, which against the ARM64 registry value makes the profile
  // emulated.
  const Profile p = probe_machine(MachineSources{system, &m.registry, {}, "x86_64"});
  EXPECT_EQ(p.os_name, "Windows 11 Pro");
  EXPECT_EQ(p.os_version, "22631.4317");
  EXPECT_EQ(p.native_arch, Arch::Arm64);
  EXPECT_EQ(p.process_arch, Arch::X64);
  EXPECT_TRUE(p.emulated);
  EXPECT_EQ(p.cpu.brand, "Snapdragon X Elite");
  // Entries keep the order in which they were first found. The last two differ only in name, and
  // that is enough to keep both.
  EXPECT_EQ(p.gpus, (std::vector<Gpu>{{"Qualcomm Adreno X1-85", "Qualcomm", 8192},
                                      {"First Adapter", "Example", std::nullopt},
                                      {"Second Adapter", "Example", std::nullopt}}));
  EXPECT_EQ(p.notes, std::vector<std::string>{"A Windows GPU memory size was unavailable or malformed."});
}

}  // namespace
}  // namespace tolvane::feed
