// The "This computer" rows: which rows appear for which system, their values, and the language.

#include "feed/machine_report.h"

#include <gtest/gtest.h>

namespace tolvane::feed {
namespace {

// Keeps the row order, so a comparison checks both which rows appear and where they stand.
std::vector<std::string> labels(const std::vector<ReportRow>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.label);
  return out;
}

// The base that the other tests alter. It has no notes, so no probe status row appears until a
// test adds one.
Profile known_windows() {
  Profile p;
  p.os = OsFamily::Windows;
  p.os_name = "Windows 11 Pro";
  p.os_version = "22631.4317";
  p.native_arch = Arch::X64;
  p.process_arch = Arch::X64;
  p.cpu = {"Example CPU", 8, 16, {"sse4.2", "avx", "avx2"}};
  p.ram_mb = 16384;
  p.disk_free_mb = 250000;
  // The second adapter knows neither vendor nor memory, to show what the graphics row leaves out.
  p.gpus = {{"First", "AMD", 4096}, {"Second", std::nullopt, std::nullopt}};
  return p;
}

TEST(MachineReport, WindowsProfileInEnglish) {
  // These twelve rows are the common part; the tests below find rows by their index in this list.
  // An adapter's memory stands in brackets only when it is known, and the vendor "AMD" is not
  // shown.
  EXPECT_EQ(machine_report_rows(known_windows(), "en"), (std::vector<ReportRow>{
                                                            {"Operating system", "Windows 11 Pro"},
                                                            {"OS version", "22631.4317"},
                                                            {"Machine architecture", "x64"},
                                                            {"Process architecture", "x64"},
                                                            {"Running through emulation", "No"},
                                                            {"Processor", "Example CPU"},
                                                            {"Physical cores", "8"},
                                                            {"Logical cores", "16"},
                                                            {"Features visible to this process", "sse4.2, avx, avx2"},
                                                            {"RAM", "16384 MB"},
                                                            {"Free space on install volume", "250000 MB"},
                                                            {"Graphics processors", "First (4096 MB), Second"},
                                                        }));
}

TEST(MachineReport, EverythingUnknownInArabic) {
  // An empty feature list reads as unknown, while an empty GPU list gets a sentence of its own.
  // The emulated flag is a plain bool, so its row has an answer even here.
  Profile p;
  p.os = OsFamily::Other;
  p.native_arch = Arch::Other;
  p.process_arch = Arch::Other;
  p.emulated = true;
  p.notes = {"RAM probe unavailable"};
  const std::string unknown = "غير معروف";
  EXPECT_EQ(machine_report_rows(p, "ar-EG"),
            (std::vector<ReportRow>{
                {"نظام التشغيل", unknown},
                {"إصدار نظام التشغيل", unknown},
                {"بنية الجهاز", unknown},
                {"بنية العملية", unknown},
                {"التشغيل باستخدام المحاكاة", "نعم"},
                {"المعالج", unknown},
                {"الأنوية الفعلية", unknown},
                {"الأنوية المنطقية", unknown},
                {"الميزات المتاحة لهذه العملية", unknown},
                {"الذاكرة", unknown},
                {"المساحة الخالية على قرص التثبيت", unknown},
                {"معالجات الرسومات", "لم يُكتشف معالج رسومات"},
                {"حالة الفحص", "تعذر جمع بعض البيانات؛ قد تُتجاوز الفحوص التي تعتمد عليها"},
            }));
  // The row carries a fixed sentence in the chosen language; the note's own text does not appear
  // in it.
  EXPECT_EQ(machine_report_rows(p, "en").back(),
            (ReportRow{"Probe status", "Some probes failed; dependent checks may be skipped"}));
}

TEST(MachineReport, ArabicSizesAndSharedWords) {
  const auto rows = machine_report_rows(known_windows(), "AR");
  // Index 4 is the emulation row, 9 the RAM and 11 the graphics processors. The unit is translated
  // inside the graphics row too, while the adapter names stay as they are.
  EXPECT_EQ(rows[4].value, "لا");
  EXPECT_EQ(rows[9].value, "16384 ميغابايت");
  EXPECT_EQ(rows[11].value, "First (4096 ميغابايت), Second");
}

TEST(MachineReport, RowsPerSystem) {
  Profile mac = known_windows();
  mac.os = OsFamily::Macos;
  mac.os_name.reset();
  // An Arm machine running macOS gets the Rosetta row, placed at index 5 right after the emulation
  // row, which makes 12 + 1 = 13 rows.
  mac.native_arch = Arch::Arm64;
  const auto mac_rows = machine_report_rows(mac, "en");
  ASSERT_EQ(mac_rows.size(), 13u);
  // Without an os_name the row falls back to the name of the system family, unlike
  // OsFamily::Other, which reads as unknown.
  EXPECT_EQ(mac_rows[0], (ReportRow{"Operating system", "macOS"}));
  EXPECT_EQ(mac_rows[5], (ReportRow{"Rosetta installed", "Unknown"}));
  mac.rosetta_installed = true;
  EXPECT_EQ(machine_report_rows(mac, "en")[5].value, "Yes");
  // On an x64 Mac the row goes away although rosetta_installed is still set: the architecture
  // decides, not the value.
  mac.native_arch = Arch::X64;
  EXPECT_EQ(machine_report_rows(mac, "en").size(), 12u);

  Profile linux = known_windows();
  linux.os = OsFamily::Linux;
  linux.os_name.reset();
  linux.distro_id = "debian";
  linux.libc = Libc{LibcKind::Glibc, "2.36"};
  linux.session = DesktopSession::Wayland;
  // One note is enough for the probe status row, which comes after the three Linux rows: 12 + 3 +
  // 1 = 16.
  linux.notes = {"Linux CPU brand was unavailable."};
  const auto rows = machine_report_rows(linux, "en");
  EXPECT_EQ(labels(rows), (std::vector<std::string>{
                              "Operating system", "OS version", "Machine architecture", "Process architecture",
                              "Running through emulation", "Processor", "Physical cores", "Logical cores",
                              "Features visible to this process", "RAM", "Free space on install volume",
                              "Graphics processors", "Distribution", "C library", "Desktop session", "Probe status"}));
  EXPECT_EQ(rows[0].value, "Linux");
  EXPECT_EQ(rows[12].value, "debian");
  EXPECT_EQ(rows[13].value, "glibc 2.36");
  EXPECT_EQ(rows[14].value, "Wayland");
}

TEST(MachineReport, LinuxValuesInBothLanguages) {
  // No distro_id is set, yet the Distribution row must still take index 12, or the C library and
  // the session would not be at 13 and 14.
  Profile p = known_windows();
  p.os = OsFamily::Linux;
  struct Case {
    std::optional<Libc> libc;
    std::optional<DesktopSession> session;
    std::string_view language;
    std::string libc_value, session_value;
  };
  // A known libc kind with an unknown version keeps the kind and puts the word for unknown in the
  // version's place. A session of None has its own sentence, apart from a session that is not
  // known.
  const Case cases[] = {
      {Libc{LibcKind::Musl, std::nullopt}, DesktopSession::X11, "en", "musl Unknown", "X11"},
      {Libc{LibcKind::Musl, std::nullopt}, DesktopSession::None, "ar", "musl غير معروف", "لا توجد جلسة رسومية"},
      {std::nullopt, DesktopSession::None, "en", "Unknown", "No graphical session"},
      {std::nullopt, std::nullopt, "ar_SA", "غير معروف", "غير معروف"},
  };
  for (const auto& c : cases) {
    p.libc = c.libc;
    p.session = c.session;
    const auto rows = machine_report_rows(p, c.language);
    EXPECT_EQ(rows[13].value, c.libc_value);
    EXPECT_EQ(rows[14].value, c.session_value);
  }
}

TEST(MachineReport, LanguageChoice) {
  const Profile p = known_windows();
  // Arabic is chosen when the tag is "ar" in either case, alone or followed by '-' or '_'.
  for (const std::string_view arabic : {"ar", "AR", "ar-EG", "ar_SA", "Ar-x-private"}) {
    EXPECT_EQ(machine_report_rows(p, arabic)[0].label, "نظام التشغيل") << arabic;
  }
  // Other tags fall back to English, the empty one included. "arn" begins with the same two
  // letters but has no separator after them, and "-ar" has the letters in the wrong place.
  for (const std::string_view english : {"arn", "en", "", "de", "pt-BR", "a", "-ar", "zh-CN"}) {
    EXPECT_EQ(machine_report_rows(p, english)[0].label, "Operating system") << english;
  }
}

}  // namespace
}  // namespace tolvane::feed
