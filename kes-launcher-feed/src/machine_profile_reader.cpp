/*
 * Reads a Profile back from the JSON that serialize_profile writes. The text is parsed into a
 * JsonValue, and then read_json_record fills the members of a Profile key by key, with small
 * readers for the nested records, lists and enumerations. The enumeration readers use the writer's
 * own word functions, so both sides agree on the spelling. Any failure comes back as an error, and
 * the partly filled Profile is dropped.
 */
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/machine_profile.h"
#include "model/json.h"

namespace tolvane::feed {
namespace {

using model::JsonValue;

// An enumeration written as one of its exact words.
template <typename E>
auto enum_reader(std::string_view (*word)(E), std::vector<E> values) {
  // The list is moved into the closure, because the closure outlives this call.
  return [word, values = std::move(values)](const JsonValue& value, E& target) -> Result<void> {
    std::string text;
    if (Result<void> read = model::read_json(value, text); !read) return read;
    // The match is exact and case-sensitive: "linux" is accepted, "Linux" is not. target is
    // written only on a match, so a refused word leaves it as it was.
    for (E candidate : values) {
      if (word(candidate) == text) {
        target = candidate;
        return {};
      }
    }
    return make_error("unknown value \"" + text + "\"");
  };
}

// A new enumerator must be added to its list here as well as to its word table; otherwise it is
// written but refused on reading. These readers are built during static initialization, so
// deserialize_profile must not be called from another source file's static initializers.
const auto read_os =
    enum_reader(os_family_word, {OsFamily::Windows, OsFamily::Macos, OsFamily::Linux, OsFamily::Other});
const auto read_arch = enum_reader(model::arch_word, {Arch::X64, Arch::Arm64, Arch::X86, Arch::Other});
const auto read_package_family =
    enum_reader(package_family_word, {PackageFamily::Deb, PackageFamily::Rpm, PackageFamily::Other});
const auto read_libc_kind = enum_reader(libc_kind_word, {LibcKind::Glibc, LibcKind::Musl});
const auto read_session =
    enum_reader(desktop_session_word, {DesktopSession::Wayland, DesktopSession::X11, DesktopSession::None});

Result<void> read_texts(const JsonValue& value, std::vector<std::string>& target) {
  return model::read_json_list(value, target,
                               [](const JsonValue& v, std::string& t) { return model::read_json(v, t); });
}

// The optional fields here and below are the ones the serializer may write as null. features is
// required because the writer puts out a list even when it is empty.
Result<void> read_cpu(const JsonValue& value, Cpu& target) {
  return model::read_json_record(value, {model::json_optional("brand", target.brand),
                                         model::json_optional("physical_cores", target.physical_cores),
                                         model::json_optional("logical_cores", target.logical_cores),
                                         model::json_required("features", target.features, read_texts)});
}

Result<void> read_gpu(const JsonValue& value, Gpu& target) {
  return model::read_json_record(
      value, {model::json_required("name", target.name), model::json_optional("vendor", target.vendor),
              model::json_optional("vram_mb", target.vram_mb)});
}

// The version may be unknown, but a C library without a kind is refused.
Result<void> read_libc(const JsonValue& value, Libc& target) {
  return model::read_json_record(value, {model::json_required("kind", target.kind, read_libc_kind),
                                         model::json_optional("version", target.version)});
}

}  // namespace

Result<Profile> deserialize_profile(std::string_view text) {
  Result<JsonValue> document = model::parse_json(text);
  // The error is wrapped anew because the two Result types hold different values.
  if (!document) return make_error(document.error());
  Profile profile;
  // Each entry is bound to a member of the local profile and fills it in place. A failure halfway
  // can therefore leave some members set, which is why profile is returned only after the check
  // below.
  const Result<void> read = model::read_json_record(
      *document, {model::json_required("os", profile.os, read_os), model::json_optional("os_name", profile.os_name),
                  model::json_optional("os_version", profile.os_version),
                  model::json_optional("windows_build", profile.windows_build),
                  model::json_optional("windows_ubr", profile.windows_ubr),
                  model::json_required("native_arch", profile.native_arch, read_arch),
                  model::json_required("process_arch", profile.process_arch, read_arch),
                  model::json_required("emulated", profile.emulated),
                  model::json_optional("rosetta_installed", profile.rosetta_installed),
                  model::json_optional("distro_id", profile.distro_id),
                  model::json_required("id_like", profile.id_like, read_texts),
                  model::json_required("package_family", profile.package_family, read_package_family),
                  model::json_optional("libc", profile.libc, read_libc),
                  model::json_optional("session", profile.session, read_session),
                  model::json_required("cpu", profile.cpu, read_cpu), model::json_optional("ram_mb", profile.ram_mb),
                  model::json_optional("disk_free_mb", profile.disk_free_mb),
                  model::json_required(
                      "gpus", profile.gpus,
                      [](const JsonValue& v, std::vector<Gpu>& t) { return model::read_json_list(v, t, read_gpu); }),
                  model::json_required("notes", profile.notes, read_texts)});
  if (!read) return make_error(read.error());
  return profile;
}

}  // namespace tolvane::feed
