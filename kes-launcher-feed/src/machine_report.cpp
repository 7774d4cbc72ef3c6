/*
 * Turns a Profile into labelled rows of display text, in Arabic or English. machine_report_rows
 * settles the language once and gives it to a RowWriter, which picks that side of each word pair
 * and collects the rows in the order they are added. Small helpers shape the values that need more
 * than a plain word or number. An unknown measurement keeps its row and says so, while the
 * Rosetta, Linux and probe status rows appear only when the profile calls for them.
 */
#include "feed/machine_report.h"

#include "base/ascii.h"
#include "two_language_text.h"

namespace tolvane::feed {
namespace {

using Words = TwoLanguageText;

constexpr Words kYes{"Yes", "نعم"};
constexpr Words kNo{"No", "لا"};
constexpr Words kUnknown{"Unknown", "غير معروف"};
constexpr Words kMegabytes{"MB", "ميغابايت"};
constexpr Words kNoneDetected{"None detected", "لم يُكتشف معالج رسومات"};
constexpr Words kNoGraphicalSession{"No graphical session", "لا توجد جلسة رسومية"};
constexpr Words kSomeProbesFailed{"Some probes failed; dependent checks may be skipped",
                                  "تعذر جمع بعض البيانات؛ قد تُتجاوز الفحوص التي تعتمد عليها"};

constexpr Words kOperatingSystem{"Operating system", "نظام التشغيل"};
constexpr Words kOsVersion{"OS version", "إصدار نظام التشغيل"};
constexpr Words kMachineArchitecture{"Machine architecture", "بنية الجهاز"};
constexpr Words kProcessArchitecture{"Process architecture", "بنية العملية"};
constexpr Words kEmulation{"Running through emulation", "التشغيل باستخدام المحاكاة"};
constexpr Words kRosettaInstalled{"Rosetta installed", "أداة Rosetta مثبتة"};
constexpr Words kProcessor{"Processor", "المعالج"};
constexpr Words kPhysicalCores{"Physical cores", "الأنوية الفعلية"};
constexpr Words kLogicalCores{"Logical cores", "الأنوية المنطقية"};
constexpr Words kFeatures{"Features visible to this process", "الميزات المتاحة لهذه العملية"};
constexpr Words kRam{"RAM", "الذاكرة"};
constexpr Words kFreeSpace{"Free space on install volume", "المساحة الخالية على قرص التثبيت"};
constexpr Words kGraphics{"Graphics processors", "معالجات الرسومات"};
constexpr Words kDistribution{"Distribution", "التوزيعة"};
constexpr Words kCLibrary{"C library", "مكتبة C"};
constexpr Words kDesktopSession{"Desktop session", "جلسة سطح المكتب"};
constexpr Words kProbeStatus{"Probe status", "حالة الفحص"};

bool is_arabic(std::string_view language) {
  // Only the part before the first "-" or "_" counts: "ar", "AR" and "ar-EG" match, "arz" does
  // not. With no separator the whole text is compared. Any other language, or an empty one, gets
  // English.
  return equals_ignoring_ascii_case(language.substr(0, language.find_first_of("_-")), "ar");
}

// Holds the language and the rows together, so that a label and the fixed words in its value
// cannot come out in different languages.
class RowWriter {
 public:
  explicit RowWriter(bool arabic) : arabic_(arabic) {}

  std::string_view word(const Words& words) const { return arabic_ ? words.ar : words.en; }

  void add(const Words& label, std::string value) { rows_.push_back({std::string(word(label)), std::move(value)}); }

  std::string text_or_unknown(const std::optional<std::string>& text) const {
    return text ? *text : std::string(word(kUnknown));
  }
  std::string number_or_unknown(const std::optional<std::uint64_t>& number) const {
    return number ? std::to_string(*number) : std::string(word(kUnknown));
  }
  // 8192 gives "8192 MB"; in Arabic the digits stay the same and only the unit changes.
  std::string size(std::uint64_t megabytes) const {
    return std::to_string(megabytes) + " " + std::string(word(kMegabytes));
  }
  std::string size_or_unknown(const std::optional<std::uint64_t>& megabytes) const {
    return megabytes ? size(*megabytes) : std::string(word(kUnknown));
  }
  std::string yes_no(bool value) const { return std::string(word(value ? kYes : kNo)); }

  std::string arch(Arch arch) const {
    // An architecture the probe could not name shows as unknown.
    const std::string_view name = model::arch_word(arch);
    // Compares words and not enumerators, so any value that arch_word names like Arch::Other is
    // shown as unknown too.
    return std::string(name == model::arch_word(Arch::Other) ? word(kUnknown) : name);
  }

  // Callable only on an rvalue, as the rows are moved out and the writer is finished after that.
  std::vector<ReportRow> take() && { return std::move(rows_); }

 private:
  bool arabic_;
  std::vector<ReportRow> rows_;
};

std::string join(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) {
    // The separator depends on the text so far, not on the position, so an empty first item adds
    // no leading comma.
    if (!out.empty()) out += ", ";
    out += item;
  }
  return out;
}

std::string os_value(const Profile& p, const RowWriter& w) {
  // A probed name wins over the generic family name.
  if (p.os_name) return *p.os_name;
  switch (p.os) {
    case OsFamily::Windows:
      return "Windows";
    case OsFamily::Macos:
      return "macOS";
    case OsFamily::Linux:
      return "Linux";
    case OsFamily::Other:
      break;
  }
  // Reached for OsFamily::Other and for a value outside the enumeration.
  return std::string(w.word(kUnknown));
}

std::string gpus_value(const Profile& p, const RowWriter& w) {
  if (p.gpus.empty()) return std::string(w.word(kNoneDetected));
  std::vector<std::string> items;
  // The memory size is added only when known, giving for example "A (8192 MB), B".
  for (const auto& gpu : p.gpus) items.push_back(gpu.vram_mb ? gpu.name + " (" + w.size(*gpu.vram_mb) + ")" : gpu.name);
  return join(items);
}

std::string libc_value(const Profile& p, const RowWriter& w) {
  if (!p.libc) return std::string(w.word(kUnknown));
  // A known kind with an unknown version still shows the kind, followed by the word for unknown.
  return std::string(libc_kind_word(p.libc->kind)) + " " + w.text_or_unknown(p.libc->version);
}

std::string session_value(const Profile& p, const RowWriter& w) {
  // An unset session means it is not known; DesktopSession::None means there is no graphical one.
  // The two get different words.
  if (!p.session) return std::string(w.word(kUnknown));
  switch (*p.session) {
    case DesktopSession::Wayland:
      return "Wayland";
    case DesktopSession::X11:
      return "X11";
    case DesktopSession::None:
      break;
  }
  return std::string(w.word(kNoGraphicalSession));
}

}  // namespace

std::vector<ReportRow> machine_report_rows(const Profile& p, std::string_view language) {
  RowWriter w(is_arabic(language));
  w.add(kOperatingSystem, os_value(p, w));
  w.add(kOsVersion, w.text_or_unknown(p.os_version));
  w.add(kMachineArchitecture, w.arch(p.native_arch));
  w.add(kProcessArchitecture, w.arch(p.process_arch));
  w.add(kEmulation, w.yes_no(p.emulated));
  // The row is limited to Arm64 Macs, and an unset answer there reads as unknown, not as "No".
  if (p.os == OsFamily::Macos && p.native_arch == Arch::Arm64) {
    w.add(kRosettaInstalled, p.rosetta_installed ? w.yes_no(*p.rosetta_installed) : std::string(w.word(kUnknown)));
  }
  w.add(kProcessor, w.text_or_unknown(p.cpu.brand));
  w.add(kPhysicalCores, w.number_or_unknown(p.cpu.physical_cores));
  w.add(kLogicalCores, w.number_or_unknown(p.cpu.logical_cores));
  // An empty list is shown as unknown, because the profile does not tell "no features" from "not
  // probed".
  w.add(kFeatures, p.cpu.features.empty() ? std::string(w.word(kUnknown)) : join(p.cpu.features));
  w.add(kRam, w.size_or_unknown(p.ram_mb));
  w.add(kFreeSpace, w.size_or_unknown(p.disk_free_mb));
  w.add(kGraphics, gpus_value(p, w));
  if (p.os == OsFamily::Linux) {
    w.add(kDistribution, w.text_or_unknown(p.distro_id));
    w.add(kCLibrary, libc_value(p, w));
    w.add(kDesktopSession, session_value(p, w));
  }
  // One general row stands for any number of notes; their own texts do not appear in the report.
  if (!p.notes.empty()) w.add(kProbeStatus, std::string(w.word(kSomeProbesFailed)));
  return std::move(w).take();
}

}  // namespace tolvane::feed
