// The machine report text: its exact layout, and reading it back gives the same profile.

#include <gtest/gtest.h>

#include "feed/machine_profile.h"
#include "ui/kes_about/machine_report_model.h"

namespace tolvane::ui {
namespace {

// Checks the JSON text that profile_report_text makes from a machine profile and that
// feed::deserialize_profile turns it back into an equal profile. An empty profile fixes the whole
// layout character by character, and a filled one covers nesting, escapes and the way back.
// Writing can fail, so each test looks at the result before using its text.
TEST(MachineReportText, EmptyProfileWritesNullsAndEmptyLists) {
  const Result<std::string> text = profile_report_text(feed::Profile{});
  ASSERT_TRUE(text);
  // Every key is written even when nothing is known: a missing value as null and an empty list as
  // []. Adding, renaming or moving a field therefore changes this text. It is indented by two
  // spaces and ends without a line break.
  EXPECT_EQ(*text,
            "{\n"
            "  \"os\": \"windows\",\n"
            "  \"os_name\": null,\n"
            "  \"os_version\": null,\n"
            "  \"windows_build\": null,\n"
            "  \"windows_ubr\": null,\n"
            "  \"native_arch\": \"other\",\n"
            "  \"process_arch\": \"x64\",\n"
            "  \"emulated\": false,\n"
            "  \"rosetta_installed\": null,\n"
            "  \"distro_id\": null,\n"
            "  \"id_like\": [],\n"
            "  \"package_family\": \"other\",\n"
            "  \"libc\": null,\n"
            "  \"session\": null,\n"
            "  \"cpu\": {\n"
            "    \"brand\": null,\n"
            "    \"physical_cores\": null,\n"
            "    \"logical_cores\": null,\n"
            "    \"features\": []\n"
            "  },\n"
            "  \"ram_mb\": null,\n"
            "  \"disk_free_mb\": null,\n"
            "  \"gpus\": [],\n"
            "  \"notes\": []\n"
            "}");
}

// Some fields, such as windows_ubr and disk_free_mb, stay unset so that the round trip also
// carries nulls between real values.
feed::Profile full_profile() {
  feed::Profile p;
  p.os = feed::OsFamily::Linux;
  p.os_name = "Debian GNU/Linux \"bookworm\"";
  p.os_version = "12";
  // The largest 32-bit unsigned value; it would not survive a step through a signed 32-bit
  // integer.
  p.windows_build = 4294967295u;
  p.native_arch = model::Arch::Arm64;
  p.process_arch = model::Arch::X64;
  p.emulated = true;
  // A known false must stay apart from the null of an unset value.
  p.rosetta_installed = false;
  p.distro_id = "debian";
  p.id_like = {"ubuntu", "\u0639\u0631\u0628\u064a"};
  p.package_family = feed::PackageFamily::Deb;
  p.libc = feed::Libc{feed::LibcKind::Musl, std::nullopt};
  // None is a value of its own and is written as "none", while an unset session gives null.
  p.session = feed::DesktopSession::None;
  p.cpu.brand = "CPU\\with\tcontrol\x01";
  p.cpu.logical_cores = 8;
  p.cpu.features = {"sse2", "avx2"};
  p.ram_mb = 16384;
  // The 0 in the first entry and the missing value in the second must come back as different
  // things.
  p.gpus = {{"llvmpipe", std::nullopt, 0}, {"Arc", "Intel", std::nullopt}};
  p.notes = {"free disk space: unavailable"};
  return p;
}

TEST(MachineReportText, NestingEscapesAndTheRoundTrip) {
  const feed::Profile profile = full_profile();
  const Result<std::string> text = profile_report_text(profile);
  ASSERT_TRUE(text);
  // The line breaks and spaces in the searched text fix the depth of the nested object as well as
  // its content.
  EXPECT_NE(text->find("\n  \"libc\": {\n    \"kind\": \"musl\",\n    \"version\": null\n  },\n"), std::string::npos);
  EXPECT_NE(text->find("\n    \"features\": [\n      \"sse2\",\n      \"avx2\"\n    ]\n  },\n"), std::string::npos);
  EXPECT_NE(text->find("\"brand\": \"CPU\\\\with\\tcontrol\\u0001\""), std::string::npos);
  EXPECT_NE(text->find("\"os_name\": \"Debian GNU/Linux \\\"bookworm\\\"\""), std::string::npos);
  EXPECT_NE(text->find("\"\u0639\u0631\u0628\u064a\""), std::string::npos) << "non-ASCII stays as it is";
  EXPECT_NE(text->find("\"session\": \"none\""), std::string::npos);
  EXPECT_EQ(text->back(), '}');
  const Result<feed::Profile> back = feed::deserialize_profile(*text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, profile);
  // White space after the closing brace is accepted, but any further character, here a comma,
  // makes the reading fail.
  EXPECT_TRUE(feed::deserialize_profile(*text + " \r\n\t"));
  EXPECT_FALSE(feed::deserialize_profile(*text + " ,"));
}

TEST(MachineReportText, TextThatIsNotUtf8CannotBeWritten) {
  feed::Profile profile;
  // The bytes 0xff and 0xfe never occur in UTF-8. Writing reports an error instead of a text with
  // replaced characters.
  profile.os_name = std::string("\xff\xfe");
  EXPECT_FALSE(profile_report_text(profile));
}

}  // namespace
}  // namespace tolvane::ui
