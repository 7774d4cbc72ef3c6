#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/machine_profile.h"
#include "model/json.h"

namespace tolvane::feed {
namespace {

using native::JsonValue;

// An enumeration written as one of its exact words.
template <typename E>
auto enum_reader(std::string_view (*word)(E), std::vector<E> values) {
  return [word, values = std::move(values)](const JsonValue& value, E& target) -> Result<void> {
    std::string text;
    if (Result<void> read = native::read_json(value, text); !read) return read;
    for (E candidate : values) {
      if (word(candidate) == text) {
        target = candidate;
        return {};
      }
    }
    return make_error("unknown value \"" + text + "\"");
  };
}

std::string_view arch_word(Arch arch) {
  switch (arch) {
    case Arch::X64: return "x64";
    case Arch::Arm64: return "arm64";
    case Arch::X86: return "x86";
    case Arch::Other: break;
  }
  return "other";
}

const auto read_os = enum_reader(os_family_word, {OsFamily::Windows, OsFamily::Macos, OsFamily::Linux, OsFamily::Other});
const auto read_arch = enum_reader(arch_word, {Arch::X64, Arch::Arm64, Arch::X86, Arch::Other});
const auto read_package_family =
    enum_reader(package_family_word, {PackageFamily::Deb, PackageFamily::Rpm, PackageFamily::Other});
const auto read_libc_kind = enum_reader(libc_kind_word, {LibcKind::Glibc, LibcKind::Musl});
const auto read_session =
    enum_reader(desktop_session_word, {DesktopSession::Wayland, DesktopSession::X11, DesktopSession::None});

Result<void> read_texts(const JsonValue& value, std::vector<std::string>& target) {
  return native::read_json_list(value, target, [](const JsonValue& v, std::string& t) { return native::read_json(v, t); });
}

Result<void> read_cpu(const JsonValue& value, Cpu& target) {
  return native::read_json_record(value, {native::json_optional("brand", target.brand),
                                          native::json_optional("physical_cores", target.physical_cores),
                                          native::json_optional("logical_cores", target.logical_cores),
                                          native::json_required("features", target.features, read_texts)});
}

Result<void> read_gpu(const JsonValue& value, Gpu& target) {
  return native::read_json_record(value, {native::json_required("name", target.name),
                                          native::json_optional("vendor", target.vendor),
                                          native::json_optional("vram_mb", target.vram_mb)});
}

Result<void> read_libc(const JsonValue& value, Libc& target) {
  return native::read_json_record(
      value, {native::json_required("kind", target.kind, read_libc_kind), native::json_optional("version", target.version)});
}

}  // namespace

Result<Profile> deserialize_profile(std::string_view text) {
  Result<JsonValue> document = native::parse_json(text);
  if (!document) return make_error(document.error());
  Profile profile;
  const Result<void> read = native::read_json_record(
      *document,
      {native::json_required("os", profile.os, read_os),
       native::json_optional("os_name", profile.os_name),
       native::json_optional("os_version", profile.os_version),
       native::json_optional("windows_build", profile.windows_build),
       native::json_optional("windows_ubr", profile.windows_ubr),
       native::json_required("native_arch", profile.native_arch, read_arch),
       native::json_required("process_arch", profile.process_arch, read_arch),
       native::json_required("emulated", profile.emulated),
       native::json_optional("rosetta_installed", profile.rosetta_installed),
       native::json_optional("distro_id", profile.distro_id),
       native::json_required("id_like", profile.id_like, read_texts),
       native::json_required("package_family", profile.package_family, read_package_family),
       native::json_optional("libc", profile.libc, read_libc),
       native::json_optional("session", profile.session, read_session),
       native::json_required("cpu", profile.cpu, read_cpu),
       native::json_optional("ram_mb", profile.ram_mb),
       native::json_optional("disk_free_mb", profile.disk_free_mb),
       native::json_required("gpus", profile.gpus,
                             [](const JsonValue& v, std::vector<Gpu>& t) { return native::read_json_list(v, t, read_gpu); }),
       native::json_required("notes", profile.notes, read_texts)});
  if (!read) return make_error(read.error());
  return profile;
}

}  // namespace tolvane::feed
