/*
 * Compares a machine's profile with the requirements of one build and words each shortfall in
 * English and Arabic. evaluate_candidate runs the checks in a fixed order, and each adds its
 * findings to either the blocking list or the warnings. A measurement that is missing or cannot be
 * compared leads to a warning, never to a block. Version texts are compared part by part as
 * numbers, with missing parts taken as zero.
 */
#include "feed/requirement_findings.h"

#include <algorithm>
#include <initializer_list>

#include "base/ascii.h"
#include "decimal.h"
#include "two_language_text.h"

namespace tolvane::feed {
namespace {

// The sentences of one finding; "{}" marks an argument.
struct FindingText {
  std::string_view code;
  std::string_view en;
  std::string_view ar;
};

constexpr FindingText kEmulatedBuild{"emulated_build", "This build runs through emulation",
                                     "يعمل هذا الإصدار باستخدام المحاكاة"};
constexpr FindingText kRosettaMissing{"rosetta_missing",
                                      "Rosetta is not installed; install it before running this build",
                                      "أداة Rosetta غير مثبتة؛ ثبّتها قبل تشغيل هذا الإصدار"};
constexpr FindingText kWindowsTooOld{"windows_too_old", "Needs Windows build {}; this computer has build {}",
                                     "يتطلب Windows بالبنية {} أو أحدث؛ بنية هذا الجهاز هي {}"};
constexpr FindingText kMacosTooOld{"macos_too_old", "Needs macOS {}; this computer has macOS {}",
                                   "يتطلب macOS {} أو أحدث؛ إصدار هذا الجهاز هو {}"};
constexpr FindingText kGlibcRequired{"glibc_required", "Needs glibc {}; this computer uses musl",
                                     "يتطلب مكتبة glibc بالإصدار {}؛ يستخدم هذا الجهاز مكتبة musl"};
constexpr FindingText kGlibcTooOld{"glibc_too_old", "Needs glibc {}; this computer has glibc {}",
                                   "يتطلب مكتبة glibc بالإصدار {} أو أحدث؛ الإصدار المتوفر هو {}"};
constexpr FindingText kRamBelow{"ram_below_requirement", "Needs {} MB RAM; this computer has {} MB",
                                "يتطلب ذاكرة بسعة {} ميغابايت؛ المتوفر في هذا الجهاز {} ميغابايت"};
constexpr FindingText kDiskLow{"disk_space_low", "Needs {} MB free disk space; the install volume has {} MB",
                               "يتطلب مساحة خالية قدرها {} ميغابايت؛ المتوفر على قرص التثبيت {} ميغابايت"};
constexpr FindingText kCpuCheckSkipped{
    "cpu_check_skipped", "CPU feature check skipped: process features cannot establish this build's compatibility",
    "جرى تجاوز فحص ميزات المعالج؛ فالميزات المتاحة لهذه العملية لا تكفي لتأكيد توافق هذا الإصدار"};
constexpr FindingText kCpuFeatureMissing{"cpu_feature_missing",
                                         "Needs CPU feature {}; it is unavailable to this process",
                                         "يتطلب ميزة المعالج {}؛ وهي غير متاحة لهذه العملية"};
constexpr FindingText kGpuRecommended{"gpu_recommended", "A GPU is recommended; none was detected",
                                      "يُوصى بمعالج رسومات لهذا الإصدار؛ ولم يُكتشف أي معالج رسومات"};
constexpr FindingText kGpuRequired{"gpu_required", "This build requires a GPU; none was detected",
                                   "يتطلب هذا الإصدار معالج رسومات؛ ولم يُكتشف أي معالج رسومات"};
constexpr FindingText kCheckSkipped{"check_skipped", "Could not check {}; the measurement is unavailable",
                                    "تعذر التحقق من {} لعدم توفر بيانات القياس"};

// The names of the measurements a "check_skipped" finding names.
using Measurement = TwoLanguageText;
constexpr Measurement kRosetta{"Rosetta availability", "توفر Rosetta"};
constexpr Measurement kWindowsBuild{"Windows build", "بنية Windows"};
constexpr Measurement kMacosVersion{"minimum macOS version", "الحد الأدنى لإصدار macOS"};
constexpr Measurement kGlibcVersion{"glibc version", "إصدار مكتبة glibc"};
constexpr Measurement kRamCapacity{"RAM capacity", "سعة الذاكرة"};
constexpr Measurement kFreeDisk{"free disk space", "المساحة الخالية على القرص"};

// The pattern with each "{}" replaced by the next argument, in order.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  auto next = args.begin();
  for (std::size_t at = 0; at < pattern.size();) {
    // On the last character compare sees a single character, which cannot equal "{}", so the
    // lookahead stays within the pattern.
    if (pattern.compare(at, 2, "{}") == 0 && next != args.end()) {
      out += *next++;
      at += 2;
    } else {
      out += pattern[at++];
    }
  }
  return out;
}

RequirementFinding finding(const FindingText& text, std::initializer_list<std::string_view> args = {}) {
  return requirement_finding(std::string(text.code), fill(text.en, args), fill(text.ar, args));
}

RequirementFinding finding(const FindingText& text, std::uint64_t first, std::uint64_t second) {
  // The argument list holds views, so the number texts need names that live until the sentences
  // are built.
  const std::string a = std::to_string(first);
  const std::string b = std::to_string(second);
  return finding(text, {a, b});
}

RequirementFinding unmeasured(const Measurement& what) { return unmeasured_finding(what.en, what.ar); }

// Emulation by itself is a warning. On macOS the state of Rosetta is added: unknown and known to
// be missing give different warnings, and installed gives none.
void check_emulation(const Profile& p, bool native, CandidateFindings& out) {
  if (native) return;
  out.warnings.push_back(finding(kEmulatedBuild));
  if (p.os != OsFamily::Macos) return;
  if (!p.rosetta_installed) {
    out.warnings.push_back(unmeasured(kRosetta));
  } else if (!*p.rosetta_installed) {
    out.warnings.push_back(finding(kRosettaMissing));
  }
}

void check_windows_build(const Profile& p, std::uint32_t minimum, CandidateFindings& out) {
  if (!p.windows_build) return out.warnings.push_back(unmeasured(kWindowsBuild));
  // A build equal to the minimum passes, so the shortfall is strictly below it.
  if (*p.windows_build < minimum) out.blocking.push_back(finding(kWindowsTooOld, minimum, *p.windows_build));
}

// A version that is absent and one that cannot be parsed end in the same warning. The same holds
// for a minimum that cannot be parsed, as the comparison does not tell which side failed.
void check_macos(const Profile& p, const std::string& minimum, CandidateFindings& out) {
  if (!p.os_version) return out.warnings.push_back(unmeasured(kMacosVersion));
  switch (compare_dotted_versions(*p.os_version, minimum)) {
    case DottedOrder::NotComparable:
      return out.warnings.push_back(unmeasured(kMacosVersion));
    case DottedOrder::Less:
      return out.blocking.push_back(finding(kMacosTooOld, {minimum, *p.os_version}));
    case DottedOrder::Equal:
    case DottedOrder::Greater:
      return;
  }
}

void check_glibc(const Profile& p, const std::string& minimum, CandidateFindings& out) {
  if (!p.libc) return out.warnings.push_back(unmeasured(kGlibcVersion));
  // Tested before the version, because a musl machine fails a glibc minimum whatever version it
  // reports.
  if (p.libc->kind == LibcKind::Musl) return out.blocking.push_back(finding(kGlibcRequired, {minimum}));
  if (!p.libc->version) return out.warnings.push_back(unmeasured(kGlibcVersion));
  switch (compare_dotted_versions(*p.libc->version, minimum)) {
    case DottedOrder::NotComparable:
      return out.warnings.push_back(unmeasured(kGlibcVersion));
    case DottedOrder::Less:
      return out.blocking.push_back(finding(kGlibcTooOld, {minimum, *p.libc->version}));
    case DottedOrder::Equal:
    case DottedOrder::Greater:
      return;
  }
}

// Only the part of the minimum that concerns the machine's own system counts.
void check_min_os(const Profile& p, const MinOs& min_os, CandidateFindings& out) {
  switch (p.os) {
    case OsFamily::Windows:
      // A minimum that says nothing about the running system adds no finding, not even an
      // unmeasured one.
      if (min_os.windows_build) check_windows_build(p, *min_os.windows_build, out);
      return;
    case OsFamily::Macos:
      if (min_os.macos) check_macos(p, *min_os.macos, out);
      return;
    case OsFamily::Linux:
      if (min_os.glibc) check_glibc(p, *min_os.glibc, out);
      return;
    // No minimum is compared for other systems, so they get neither a warning nor a block from
    // here.
    case OsFamily::Other:
      return;
  }
}

// A machine with at least three quarters of the stated memory is only warned.
void check_memory(const Profile& p, std::uint64_t required, CandidateFindings& out) {
  if (!p.ram_mb) return out.warnings.push_back(unmeasured(kRamCapacity));
  if (*p.ram_mb >= required) return;
  using Wide = unsigned __int128;  // 4 × and 3 × a 64-bit figure need 66 bits
  // Compares have/required with 3/4 without division, so nothing is rounded. For 8192 MB required,
  // 6144 gives 24576 on both sides and only warns, while 6143 gives 24572 and blocks.
  const bool blocking = Wide{4} * *p.ram_mb < Wide{3} * required;
  (blocking ? out.blocking : out.warnings).push_back(finding(kRamBelow, required, *p.ram_mb));
}

void check_disk(const Profile& p, std::uint64_t required, CandidateFindings& out) {
  if (!p.disk_free_mb) return out.warnings.push_back(unmeasured(kFreeDisk));
  // Unlike memory, disk space has no tolerance: one megabyte short blocks.
  if (*p.disk_free_mb < required) out.blocking.push_back(finding(kDiskLow, required, *p.disk_free_mb));
}

// The features this process sees stand for the machine only when it runs natively.
void check_cpu_features(const Profile& p, const std::vector<std::string>& required, bool native,
                        CandidateFindings& out) {
  // With no features asked for, even the skipped-check warning would be noise, so this comes
  // before the test for native running.
  if (required.empty()) return;
  // Any one of the three signs of translation is enough to skip the check. A feature hidden from
  // an emulated process would otherwise block a build the machine could run.
  if (p.native_arch != p.process_arch || p.emulated || !native) {
    return out.warnings.push_back(finding(kCpuCheckSkipped));
  }
  // Each missing feature gets its own blocking finding, in the order the requirements list them.
  // Names match whatever their ASCII letter case.
  for (const auto& name : required) {
    const bool present = std::any_of(p.cpu.features.begin(), p.cpu.features.end(), [&](const std::string& feature) {
      return equals_ignoring_ascii_case(feature, name);
    });
    if (!present) out.blocking.push_back(finding(kCpuFeatureMissing, {name}));
  }
}

void check_gpu(const Profile& p, const std::optional<GpuRequirement>& gpu, CandidateFindings& out) {
  // An empty list counts as no GPU detected, not as unmeasured, so a required GPU then blocks. One
  // listed GPU of any kind meets the requirement.
  if (!p.gpus.empty() || !gpu) return;
  if (*gpu == GpuRequirement::Required) out.blocking.push_back(finding(kGpuRequired));
  if (*gpu == GpuRequirement::Recommended) out.warnings.push_back(finding(kGpuRecommended));
}

}  // namespace

// Takes finished sentences; placeholders are not filled here.
RequirementFinding requirement_finding(std::string code, std::string en, std::string ar) {
  return {std::move(code), std::move(en), std::move(ar)};
}

// Builds the "check_skipped" finding from a measurement's name in both languages, for example
// "Could not check RAM capacity; the measurement is unavailable".
RequirementFinding unmeasured_finding(std::string_view what_en, std::string_view what_ar) {
  return requirement_finding(std::string(kCheckSkipped.code), fill(kCheckSkipped.en, {what_en}),
                             fill(kCheckSkipped.ar, {what_ar}));
}

// The checks do not depend on each other's results; their order fixes the order of findings within
// each list. Emulation and CPU features are looked at even when no minimum is stated, whereas
// system, memory and disk are skipped without one.
CandidateFindings evaluate_candidate(const Profile& profile, const Requirements& requirements, bool native) {
  CandidateFindings out;
  check_emulation(profile, native, out);
  if (requirements.min_os) check_min_os(profile, *requirements.min_os, out);
  if (requirements.ram_mb) check_memory(profile, *requirements.ram_mb, out);
  if (requirements.disk_mb) check_disk(profile, *requirements.disk_mb, out);
  check_cpu_features(profile, requirements.cpu_features, native, out);
  check_gpu(profile, requirements.gpu, out);
  return out;
}

// Splits "10.15.7" into {10, 15, 7}. A single part that does not parse as a 32-bit decimal refuses
// the whole text, as do empty text and text above 128 bytes.
std::optional<std::vector<std::uint32_t>> parse_dotted_version(std::string_view text) {
  if (text.empty() || text.size() > 128) return std::nullopt;
  std::vector<std::uint32_t> parts;
  for (std::size_t start = 0;;) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
    const auto value = parse_decimal_u32(part);
    if (!value) return std::nullopt;
    parts.push_back(*value);
    if (dot == std::string_view::npos) return parts;
    // After a final dot this equals the text's length, which substr still accepts; the last part
    // is then an empty view handed to the number parser.
    start = dot + 1;
  }
}

// Numeric order, not text order: "14.2" is less than "14.10". If either side does not parse, the
// answer is NotComparable, which callers must handle apart from Less.
DottedOrder compare_dotted_versions(std::string_view a, std::string_view b) {
  const auto left = parse_dotted_version(a);
  const auto right = parse_dotted_version(b);
  if (!left || !right) return DottedOrder::NotComparable;
  const std::size_t length = std::max(left->size(), right->size());
  for (std::size_t i = 0; i < length; ++i) {
    // The shorter version is padded with zeros, so "14" equals "14.0" and is less than "14.0.1".
    const std::uint32_t x = i < left->size() ? (*left)[i] : 0;
    const std::uint32_t y = i < right->size() ? (*right)[i] : 0;
    if (x != y) return x < y ? DottedOrder::Less : DottedOrder::Greater;
  }
  return DottedOrder::Equal;
}

}  // namespace tolvane::feed
