/*
 * Fills a profile with values that are awkward to write out, such as quotes, a non-ASCII letter,
 * zeros and a false flag, rather than describing a plausible computer.
 */
#pragma once
// A machine profile with every value present, for the tests of its JSON form.

#include "feed/machine_profile.h"

namespace tolvane::feed::testing {

inline Profile every_value_profile() {
  Profile p;
  p.os = OsFamily::Linux;
  p.os_name = "Debian \"bookworm\"";
  p.os_version = "12";
  p.windows_build = 22631;
  p.windows_ubr = 0;
  p.native_arch = Arch::Arm64;
  p.process_arch = Arch::X86;
  p.emulated = true;
  p.rosetta_installed = false;
  p.distro_id = "debian";
  p.id_like = {"ubuntu", "mint"};
  p.package_family = PackageFamily::Rpm;
  p.libc = Libc{LibcKind::Musl, std::nullopt};
  p.session = DesktopSession::None;
  p.cpu = {"Example CPU", 4, 8, {"sse4.2", "avx2"}};
  // 2^64 - 1, the largest 64-bit unsigned value; a writer that passes it through a double or a
  // signed integer would change it.
  p.ram_mb = 18446744073709551615u;
  p.disk_free_mb = 0;
  p.gpus = {{"Adapter \u00e9", "AMD", 8192}, {"Second", std::nullopt, std::nullopt}};
  p.notes = {"RAM probe unavailable"};
  return p;
}

}  // namespace tolvane::feed::testing
