#pragma once
// The machine profile: what the probe found out about this computer, as the build choice, the
// requirement checks and the "This computer" report read it, and its JSON form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "model/arch.h"

namespace tolvane::model {
class JsonWriter;
}

namespace tolvane::feed {

using model::Arch;

enum class OsFamily : std::uint8_t { Windows = 0, Macos = 1, Linux = 2, Other = 3 };
enum class PackageFamily : std::uint8_t { Deb = 0, Rpm = 1, Other = 2 };
enum class LibcKind : std::uint8_t { Glibc = 0, Musl = 1 };
// None: no graphical session (an absent session means it was not determined).
enum class DesktopSession : std::uint8_t { Wayland = 0, X11 = 1, None = 2 };

struct Cpu {
  std::optional<std::string> brand;
  std::optional<std::uint64_t> physical_cores;  // absent when unknown or reported as 0
  std::optional<std::uint64_t> logical_cores;
  std::vector<std::string> features;  // instruction-set features usable by this process

  friend bool operator==(const Cpu&, const Cpu&) = default;
};

struct Gpu {
  std::string name;
  std::optional<std::string> vendor;  // a vendor label, or the driver provider's name
  std::optional<std::uint64_t> vram_mb;

  friend bool operator==(const Gpu&, const Gpu&) = default;
};

struct Libc {
  LibcKind kind = LibcKind::Glibc;
  std::optional<std::string> version;  // dotted numbers

  friend bool operator==(const Libc&, const Libc&) = default;
};

// Every field starts at its value before probing. Sizes are MiB (bytes / 2^20, remainder dropped).
struct Profile {
  OsFamily os = OsFamily::Windows;
  std::optional<std::string> os_name;
  std::optional<std::string> os_version;       // on Windows "build.revision", or the build alone
  std::optional<std::uint32_t> windows_build;  // above 0 when present
  std::optional<std::uint32_t> windows_ubr;
  Arch native_arch = Arch::Other;
  Arch process_arch = Arch::X64;          // what the running program was built for
  bool emulated = false;                  // both architectures known and different
  std::optional<bool> rosetta_installed;  // macOS only
  std::optional<std::string> distro_id;   // Linux only, as the next four
  std::vector<std::string> id_like;
  PackageFamily package_family = PackageFamily::Other;
  std::optional<Libc> libc;
  std::optional<DesktopSession> session;
  Cpu cpu;
  std::optional<std::uint64_t> ram_mb;
  std::optional<std::uint64_t> disk_free_mb;  // of the install volume
  std::vector<Gpu> gpus;                      // in discovery order
  std::vector<std::string> notes;             // one English line per unavailable measurement, none twice

  friend bool operator==(const Profile&, const Profile&) = default;
};

// True when both architectures are determined (neither is other) and differ: the program runs
// through emulation.
bool architectures_differ(const Profile& profile);

// The JSON words of the enumerations: "windows", "deb", "glibc", "wayland" …
std::string_view os_family_word(OsFamily os);
std::string_view package_family_word(PackageFamily family);
std::string_view libc_kind_word(LibcKind kind);
std::string_view desktop_session_word(DesktopSession session);

// Writes the profile as one object with its 19 members in field order, absent values as null.
void serialize_profile(model::JsonWriter& writer, const Profile& profile);
// The compact JSON text; fails only when a text is not valid UTF-8.
Result<std::string> profile_json(const Profile& profile);

// Reads the JSON text of a profile: one object (or the array of its 19 values in field order) with
// nothing but white space around it, members in any order, unknown members skipped. A missing or
// null required member, a repeated member, an unknown enumeration word or an integer outside its
// width fails.
Result<Profile> deserialize_profile(std::string_view text);

}  // namespace tolvane::feed
