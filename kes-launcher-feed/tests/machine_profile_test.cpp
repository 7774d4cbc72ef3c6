// The profile's JSON form: all 19 members in order, null for every absent value.

#include "feed/machine_profile.h"

#include <gtest/gtest.h>

#include "machine_profile_fixture.h"

namespace tolvane::feed {
namespace {

TEST(ProfileJson, EveryAbsentValueIsNullAndEveryListEmpty) {
  // Absent does not cover the enumerations and emulated: they hold plain values, so a default
  // profile still writes words such as "windows" and "x64" for them.
  const auto json = profile_json(Profile{});
  ASSERT_TRUE(json.ok()) << json.error();
  // The whole text is compared, so a changed member order or added white space fails as well.
  EXPECT_EQ(*json, R"({"os":"windows","os_name":null,"os_version":null,"windows_build":null,"windows_ubr":null,)"
                   R"("native_arch":"other","process_arch":"x64","emulated":false,"rosetta_installed":null,)"
                   R"("distro_id":null,"id_like":[],"package_family":"other","libc":null,"session":null,)"
                   R"("cpu":{"brand":null,"physical_cores":null,"logical_cores":null,"features":[]},)"
                   R"("ram_mb":null,"disk_free_mb":null,"gpus":[],"notes":[]})");
}

TEST(ProfileJson, EveryValuePresent) {
  const Profile p = testing::every_value_profile();
  const auto json = profile_json(p);
  ASSERT_TRUE(json.ok()) << json.error();
  EXPECT_EQ(*json, R"({"os":"linux","os_name":"Debian \"bookworm\"","os_version":"12","windows_build":22631,)"
                   R"("windows_ubr":0,"native_arch":"arm64","process_arch":"x86","emulated":true,)"
                   R"("rosetta_installed":false,"distro_id":"debian","id_like":["ubuntu","mint"],)"
                   R"("package_family":"rpm","libc":{"kind":"musl","version":null},"session":"none",)"
                   R"("cpu":{"brand":"Example CPU","physical_cores":4,"logical_cores":8,"features":["sse4.2","avx2"]},)"
                   R"("ram_mb":18446744073709551615,"disk_free_mb":0,)"
                   "\"gpus\":[{\"name\":\"Adapter \u00e9\",\"vendor\":\"AMD\",\"vram_mb\":8192},"
                   R"({"name":"Second","vendor":null,"vram_mb":null}],"notes":["RAM probe unavailable"]})");
}

// Covers words that neither of the two profiles above writes.
TEST(ProfileJson, EnumerationWords) {
  EXPECT_EQ(os_family_word(OsFamily::Macos), "macos");
  EXPECT_EQ(package_family_word(PackageFamily::Deb), "deb");
  EXPECT_EQ(libc_kind_word(LibcKind::Glibc), "glibc");
  EXPECT_EQ(desktop_session_word(DesktopSession::Wayland), "wayland");
  EXPECT_EQ(desktop_session_word(DesktopSession::X11), "x11");
}

TEST(ProfileJson, TextThatIsNotUtf8CannotBeWritten) {
  Profile p;
  // 0xC3 opens a two-byte UTF-8 sequence and nothing follows it, so writing must report an error
  // instead of putting out broken text.
  p.notes = {"\xc3"};
  EXPECT_FALSE(profile_json(p).ok());
}

}  // namespace
}  // namespace tolvane::feed
