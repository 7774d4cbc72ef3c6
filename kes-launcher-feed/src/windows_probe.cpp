/*
 * Fills a Profile from the 64-bit view of the local machine's registry: Windows version, native
 * architecture, processor brand and display adapters. probe_windows runs four probes that share
 * nothing but that Profile, and a failure in one does not stop the next. What cannot be read
 * becomes a note instead of an error, so a caller learns of gaps from the notes. Registry text
 * goes through clean_probe_text before it is stored.
 */
#include "feed/windows_probe.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/ascii.h"
#include "base/utf8.h"
#include "decimal.h"
#include "feed/probe_text.h"
#include "platform/registry.h"

namespace tolvane::feed {
namespace {

using platform::RegistryKey;
using platform::RegistryType;

constexpr std::string_view kVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
// Holds the machine-wide environment, where PROCESSOR_ARCHITECTURE names the real system; the
// variable a process sees for itself can name an emulated one.
constexpr std::string_view kEnvironmentKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr std::string_view kProcessorKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
constexpr std::string_view kDisplayClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";

constexpr std::uint32_t kFirstWindows11Build = 22000;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// Adapters that draw without a GPU of their own; they are left out of the list.
constexpr std::array<std::string_view, 5> kVirtualAdapterPhrases = {"remote display", "basic display", "basic render",
                                                                    "hyper-v video", "indirect display"};

// The first match wins, and the phrases are lower case to suit the lower-cased text they are
// searched in. The space in "ati " keeps it from matching inside "corporation". "microsoft" comes
// last, so an Intel adapter whose driver is provided by Microsoft is still labelled Intel.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kVendorLabels = {{
    {"nvidia", "NVIDIA"},
    {"advanced micro devices", "AMD"},
    {"amd", "AMD"},
    {"ati ", "AMD"},
    {"intel", "Intel"},
    {"qualcomm", "Qualcomm"},
    {"microsoft", "Microsoft"},
}};

void note(Profile& profile, std::string_view text) { profile.notes.emplace_back(text); }

// A text value, cleaned; absent when the value is missing, not text, or cleans to nothing.
std::optional<std::string> cleaned_text(const RegistryKey& key, std::string_view name) {
  auto text = key.read_text(name);
  return text ? clean_probe_text(*text) : std::nullopt;
}

// One or more ASCII digits, within 32 bits, above 0.
std::optional<std::uint32_t> parse_build_number(const std::optional<std::string>& text) {
  const auto value = text ? parse_decimal_u32(*text) : std::nullopt;
  if (!value || *value == 0) return std::nullopt;
  return value;
}

// The search resumes behind the inserted text, so a replacement that contains the searched phrase
// is not replaced again. The phrase must not be empty, or a match would be found at every step.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The edition name; an old ProductName still says "Windows 10" on a Windows 11 build.
std::optional<std::string> edition_name(const std::optional<std::string>& product, std::optional<std::uint32_t> build) {
  if (product) {
    // With build 22631, "Windows 10 Pro" becomes "Windows 11 Pro". When the build is unknown, the
    // product name is returned as it stands.
    if (build && *build >= kFirstWindows11Build && product->starts_with("Windows 10") &&
        product->find("Server") == std::string::npos) {
      return replace_all(*product, "Windows 10", "Windows 11");
    }
    return product;
  }
  if (!build) return std::nullopt;
  return std::string(*build >= kFirstWindows11Build ? "Windows 11" : "Windows");
}

void probe_version(Profile& profile, const platform::Registry& registry) {
  auto key = open_local_machine_key(registry, kVersionKey);
  if (!key) return note(profile, "Windows version registry probe failed.");
  // The first star opens the Result and the second the owning pointer, so this reference is valid
  // only while key lives.
  const RegistryKey& version = **key;

  const auto product = cleaned_text(version, "ProductName");
  // The fallback only stands in for a value that is missing or not text, never for a bad number.
  auto build_text = version.read_text("CurrentBuildNumber");
  if (!build_text) build_text = version.read_text("CurrentBuild");
  const auto build = parse_build_number(build_text ? clean_probe_text(*build_text) : std::nullopt);
  auto ubr_value = version.read("UBR");
  const auto ubr = ubr_value ? platform::value_u32(*ubr_value) : std::nullopt;

  profile.os_name = edition_name(product, build);
  profile.windows_build = build;
  profile.windows_ubr = ubr;
  // A revision is used only behind a build: 22631 and 3007 give "22631.3007", the build alone
  // gives "22631", and without a build any earlier text is cleared.
  if (build && ubr) {
    profile.os_version = std::to_string(*build) + "." + std::to_string(*ubr);
  } else if (build) {
    profile.os_version = std::to_string(*build);
  } else {
    profile.os_version.reset();
  }

  if (!product) note(profile, "Windows edition name was unavailable.");
  if (!build) note(profile, "Windows build number was unavailable or malformed.");
  if (!ubr) note(profile, "Windows update revision was unavailable.");
}

void probe_native_arch(Profile& profile, const platform::Registry& registry) {
  auto key = open_local_machine_key(registry, kEnvironmentKey);
  // A failed open is turned into a failed read, so the one test below covers both.
  auto text = key ? (*key)->read_text("PROCESSOR_ARCHITECTURE") : Result<std::string>(make_error(key.error()));
  if (!text) {
    note(profile, "Windows native CPU architecture registry probe failed.");
  } else {
    const auto cleaned = clean_probe_text(*text);
    profile.native_arch = cleaned ? parse_arch(*cleaned) : Arch::Other;
    if (profile.native_arch == Arch::Other) note(profile, "Windows native CPU architecture was unrecognized.");
  }
  // Must come after native_arch is settled. It also runs after a failed read, when native_arch
  // still holds the value it came in with.
  profile.emulated = architectures_differ(profile);
}

void probe_cpu_brand(Profile& profile, const platform::Registry& registry) {
  auto key = open_local_machine_key(registry, kProcessorKey);
  auto text = key ? (*key)->read_text("ProcessorNameString") : Result<std::string>(make_error(key.error()));
  // note returns void, so this both records the text and leaves the function; cpu.brand keeps its
  // earlier value.
  if (!text) return note(profile, "Windows CPU brand registry probe failed.");
  auto brand = clean_probe_text(*text);
  if (!brand) return note(profile, "Windows CPU brand was malformed.");
  profile.cpu.brand = std::move(brand);
}

// Adapters sit in subkeys named "0000", "0001" and so on; the class key also holds others, such as
// "Properties", that describe no adapter.
bool is_adapter_subkey(std::string_view name) { return name.size() == 4 && is_ascii_digits(name); }

// HardwareInformation.qwMemorySize: eight bytes as a QWORD or BINARY value, or four as BINARY.
std::optional<std::uint64_t> adapter_memory_bytes(const RegistryKey& adapter) {
  auto value = adapter.read("HardwareInformation.qwMemorySize");
  if (!value) return std::nullopt;
  if (auto size = platform::value_u64(*value)) return size;
  if (value->type == RegistryType::Binary && value->data.size() == 4) {
    std::uint32_t size = 0;
    // Runs from the last byte to the first because the number is little-endian: the bytes 00 00 00
    // 80 give 0x80000000, which is 2 GiB.
    for (int i = 3; i >= 0; --i) size = (size << 8) | value->data[static_cast<std::size_t>(i)];
    return size;
  }
  return std::nullopt;
}

std::optional<std::string> vendor_label(const std::string& description, const std::optional<std::string>& provider) {
  // Description and provider are searched together, so a vendor named in just one of them is still
  // found. If no phrase matches, the cleaned provider becomes the label.
  const std::string haystack = lower_ascii_letters(description + " " + provider.value_or(""));
  for (const auto& [phrase, label] : kVendorLabels) {
    if (haystack.find(phrase) != std::string::npos) return std::string(label);
  }
  return provider ? clean_probe_text(*provider) : std::nullopt;
}

bool is_virtual_adapter(const std::string& description) {
  const std::string lower = lower_ascii_letters(description);
  return std::any_of(kVirtualAdapterPhrases.begin(), kVirtualAdapterPhrases.end(),
                     [&](std::string_view phrase) { return lower.find(phrase) != std::string::npos; });
}

void probe_adapter(Profile& profile, const platform::Registry& registry, const std::string& subkey) {
  auto key = open_local_machine_key(registry, std::string(kDisplayClassKey) + "\\" + subkey);
  if (!key) return note(profile, "A Windows GPU registry entry was unreadable.");
  const RegistryKey& adapter = **key;

  auto description = adapter.read_text("DriverDesc");
  if (!description) return note(profile, "A Windows GPU model name was unavailable.");
  auto provider_text = adapter.read_text("ProviderName");
  const std::optional<std::string> provider =
      provider_text ? std::optional<std::string>(std::move(*provider_text)) : std::nullopt;

  Gpu gpu;
  const auto memory = adapter_memory_bytes(adapter);
  // Less than 1 MiB counts as unusable, since the division would give 0. A size of 8589934592
  // bytes is stored as 8192.
  if (memory && *memory >= kMiB) {
    gpu.vram_mb = *memory / kMiB;
  } else {
    note(profile, "A Windows GPU memory size was unavailable or malformed.");
  }

  auto name = clean_probe_text(*description);
  if (!name || is_virtual_adapter(*name)) return note(profile, "A Windows GPU model name was malformed.");
  // The vendor is worked out first, because the next line moves the name away.
  gpu.vendor = vendor_label(*name, provider);
  gpu.name = std::move(*name);
  // An entry equal to one already listed is not added again, and the first keeps its place.
  if (std::find(profile.gpus.begin(), profile.gpus.end(), gpu) == profile.gpus.end()) {
    profile.gpus.push_back(std::move(gpu));
  }
}

void probe_display_adapters(Profile& profile, const platform::Registry& registry) {
  auto key = open_local_machine_key(registry, kDisplayClassKey);
  if (!key) return note(profile, "Windows GPU registry probe failed.");
  auto subkeys = (*key)->subkey_names();
  constexpr std::string_view kNotEnumerated = "A Windows GPU registry entry could not be enumerated.";
  if (!subkeys) return note(profile, kNotEnumerated);
  // Adds one note per unreadable subkey, so the number of equal notes tells how many were lost;
  // the readable ones are still probed.
  for (std::size_t i = 0; i < subkeys->unreadable; ++i) note(profile, kNotEnumerated);
  for (const auto& name : subkeys->names) {
    if (is_adapter_subkey(name)) probe_adapter(profile, registry, name);
  }
}

}  // namespace

// Asks for the 64-bit view because Windows would otherwise redirect a 32-bit process to a separate
// copy of parts of SOFTWARE. The caller owns the returned key.
Result<std::unique_ptr<platform::RegistryKey>> open_local_machine_key(const platform::Registry& registry,
                                                                      std::string_view path) {
  return registry.open_key(platform::Hive::LocalMachine, path, platform::RegistryView::Bits64);
}

void probe_windows(Profile& profile, const platform::Registry& registry) {
  probe_version(profile, registry);
  probe_native_arch(profile, registry);
  probe_cpu_brand(profile, registry);
  probe_display_adapters(profile, registry);
}

}  // namespace tolvane::feed
