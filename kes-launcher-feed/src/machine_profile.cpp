/*
 * Writes a Profile as a JSON object and gives its enumerations their words. The word functions
 * serve both directions: serialize_profile writes with them, and the profile reader matches
 * against them. Each field has its key in the output even when its value is unknown, in which case
 * the value is null or an empty list. profile_json wraps the serializer with a compact writer and
 * returns the finished text or the writer's error.
 */
#include "feed/machine_profile.h"

#include <array>

#include "model/json.h"
#include "model/records.h"

namespace tolvane::feed {
namespace {

// The enumerator's number is the index, so each word table must follow the numeric order of its
// enumeration. A number beyond the table gets the last word instead of reading out of bounds.
template <std::size_t N, typename E>
std::string_view word_of(const std::array<std::string_view, N>& words, E value) {
  const auto index = static_cast<std::size_t>(value);
  return index < N ? words[index] : words[N - 1];
}

// The key is written before the value is tested, so an absent value gives an explicit null and not
// a missing key.
void optional_text(model::JsonWriter& writer, std::string_view key, const std::optional<std::string>& value) {
  writer.key(key);
  if (value) {
    writer.string(*value);
  } else {
    writer.null();
  }
}

template <typename T>
void optional_number(model::JsonWriter& writer, std::string_view key, const std::optional<T>& value) {
  writer.key(key);
  if (value) {
    writer.unsigned_integer(*value);
  } else {
    writer.null();
  }
}

void text_list(model::JsonWriter& writer, std::string_view key, const std::vector<std::string>& items) {
  writer.key(key);
  writer.begin_array();
  for (const auto& item : items) writer.string(item);
  writer.end_array();
}

}  // namespace

// Arch::Other on either side counts as unknown, not as different: Arm64 with X64 is true, Arm64
// with Other is false.
bool architectures_differ(const Profile& profile) {
  return profile.native_arch != Arch::Other && profile.process_arch != Arch::Other &&
         profile.native_arch != profile.process_arch;
}

std::string_view os_family_word(OsFamily os) {
  static constexpr std::array<std::string_view, 4> kWords = {"windows", "macos", "linux", "other"};
  return word_of(kWords, os);
}

std::string_view package_family_word(PackageFamily family) {
  static constexpr std::array<std::string_view, 3> kWords = {"deb", "rpm", "other"};
  return word_of(kWords, family);
}

// This table has no neutral last word, so a value out of range would read as "musl".
std::string_view libc_kind_word(LibcKind kind) {
  static constexpr std::array<std::string_view, 2> kWords = {"glibc", "musl"};
  return word_of(kWords, kind);
}

std::string_view desktop_session_word(DesktopSession session) {
  static constexpr std::array<std::string_view, 3> kWords = {"wayland", "x11", "none"};
  return word_of(kWords, session);
}

// Writes exactly one object at the writer's current position, so it can be nested in a larger
// document. deserialize_profile looks for the same keys; renaming one here without changing it
// there breaks reading back.
void serialize_profile(model::JsonWriter& writer, const Profile& profile) {
  writer.begin_object();
  writer.key("os");
  writer.string(os_family_word(profile.os));
  optional_text(writer, "os_name", profile.os_name);
  optional_text(writer, "os_version", profile.os_version);
  optional_number(writer, "windows_build", profile.windows_build);
  optional_number(writer, "windows_ubr", profile.windows_ubr);
  model::write_arch_field(writer, "native_arch", profile.native_arch);
  model::write_arch_field(writer, "process_arch", profile.process_arch);
  writer.key("emulated");
  writer.boolean(profile.emulated);
  // Has three states: true, false, and null for not known.
  writer.key("rosetta_installed");
  if (profile.rosetta_installed) {
    writer.boolean(*profile.rosetta_installed);
  } else {
    writer.null();
  }
  optional_text(writer, "distro_id", profile.distro_id);
  text_list(writer, "id_like", profile.id_like);
  writer.key("package_family");
  writer.string(package_family_word(profile.package_family));
  // An unknown C library is null as a whole; a known kind with an unknown version is an object
  // whose version is null.
  writer.key("libc");
  if (profile.libc) {
    writer.begin_object();
    writer.key("kind");
    writer.string(libc_kind_word(profile.libc->kind));
    optional_text(writer, "version", profile.libc->version);
    writer.end_object();
  } else {
    writer.null();
  }
  writer.key("session");
  if (profile.session) {
    writer.string(desktop_session_word(*profile.session));
  } else {
    writer.null();
  }
  writer.key("cpu");
  writer.begin_object();
  optional_text(writer, "brand", profile.cpu.brand);
  optional_number(writer, "physical_cores", profile.cpu.physical_cores);
  optional_number(writer, "logical_cores", profile.cpu.logical_cores);
  text_list(writer, "features", profile.cpu.features);
  writer.end_object();
  optional_number(writer, "ram_mb", profile.ram_mb);
  optional_number(writer, "disk_free_mb", profile.disk_free_mb);
  writer.key("gpus");
  writer.begin_array();
  // With no GPU the array is empty, never null.
  for (const auto& gpu : profile.gpus) {
    writer.begin_object();
    writer.key("name");
    writer.string(gpu.name);
    optional_text(writer, "vendor", gpu.vendor);
    optional_number(writer, "vram_mb", gpu.vram_mb);
    writer.end_object();
  }
  writer.end_array();
  text_list(writer, "notes", profile.notes);
  writer.end_object();
}

Result<std::string> profile_json(const Profile& profile) {
  model::JsonWriter writer(model::JsonFormat::compact());
  serialize_profile(writer, profile);
  // finish is called on an rvalue, so the writer is used up here.
  return std::move(writer).finish();
}

}  // namespace tolvane::feed
