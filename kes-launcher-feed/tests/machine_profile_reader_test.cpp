// Reading the profile's JSON form back: what the backend writes reads as the same profile; every
// required member is enforced, optional ones may be missing or null, and the values are strict.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feed/machine_profile.h"
#include "machine_profile_fixture.h"

namespace tolvane::feed {
namespace {

// Every value present, some at the ends of their ranges.
Profile full_profile() {
  // Starts from the shared fixture and overrides two members. 4294967295 is the largest unsigned
  // 32-bit number, and the libc gets a version because the fixture's own libc has none, so a
  // version text also makes the round trip.
  Profile p = testing::every_value_profile();
  p.windows_build = 4294967295u;
  p.libc = Libc{LibcKind::Musl, "1.2.4"};
  return p;
}

// The compact text of the default profile with one member's text replaced ("" removes it).
std::string with_member(const std::string& key, const std::string& value) {
  // The edit works on the written text, so a case can hold values that a Profile could not.
  std::string json = *profile_json(Profile{});
  // The quotes and the colon belong to the marker, so "os" finds the member os and not os_name or
  // os_version.
  const std::string marker = "\"" + key + "\":";
  const std::size_t start = json.find(marker);
  EXPECT_NE(start, std::string::npos) << key;
  // Walks from the first character of the value to the comma or bracket that ends it. For cpu the
  // depth goes to 1 at its brace, to 2 at the features list and back to 0, so the commas inside
  // are passed over. Text inside strings is not told apart, which holds because no string in the
  // default profile contains a bracket or comma.
  std::size_t end = start + marker.size();
  int depth = 0;
  for (; end < json.size(); ++end) {
    const char c = json[end];
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') {
      // A closing bracket at depth 0 belongs to the document itself, which is how the value of the
      // last member, notes, ends.
      if (depth == 0) break;
      --depth;
    }
    if (c == ',' && depth == 0) break;
  }
  if (value.empty()) {
    // The last member has no comma after it, so the one before it goes instead; otherwise two
    // members would be left with a stray comma. Either way the length is the member plus one
    // character.
    const bool last = json[end] == '}';
    return json.erase(last ? start - 1 : start, end - start + 1);  // with the comma before or after
  }
  return json.replace(start + marker.size(), end - start - marker.size(), value);
}

TEST(ProfileReader, ReadsBackWhatIsWritten) {
  // The default profile covers the nulls and empty lists, the full one the present values.
  for (const Profile& profile : {Profile{}, full_profile()}) {
    const Result<Profile> read = deserialize_profile(*profile_json(profile));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, profile);
  }
}

TEST(ProfileReader, MembersInAnyOrderUnknownOnesSkipped) {
  // The GPU has a null vram_mb and no vendor at all, and unknown members stand at the top level,
  // in cpu and in a GPU, one of them nested.
  const std::string text = R"({"notes":[],"gpus":[{"vram_mb":null,"name":"GPU","extra":{"deep":[1,{"x":null}]}}],)"
                           R"("cpu":{"features":["avx"],"future":true},"package_family":"deb","id_like":[],)"
                           R"("emulated":false,"process_arch":"x64","native_arch":"x64","os":"other","later":"x"})";
  const Result<Profile> read = deserialize_profile(" \t\r\n" + text + "\r\n\t ");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->os, OsFamily::Other);
  // These are optionals, so the test is whether a value is present; a rosetta_installed of false
  // would fail here too.
  EXPECT_FALSE(read->os_name || read->ram_mb || read->libc || read->session || read->rosetta_installed);
  ASSERT_EQ(read->gpus.size(), 1u);
  EXPECT_EQ(read->gpus[0].name, "GPU");
  EXPECT_EQ(read->cpu.features, std::vector<std::string>{"avx"});
}

TEST(ProfileReader, OptionalAndRequiredMembers) {
  struct Case {
    const char* key;
    const char* value;  // "" leaves the member out
    bool reads;
  };
  // Numbers must be plain integers in range: 4294967295 fits windows_build and one more does not,
  // while 16384.0 and 1e3 are refused although they are whole. Enumeration words must match in
  // case. A libc may also be given as an array of its members in order.
  const std::vector<Case> cases = {
      {"os", "", false},
      {"emulated", "", false},
      {"cpu", "", false},
      {"notes", "", false},
      {"gpus", "", false},
      {"id_like", "", false},
      {"package_family", "", false},
      {"native_arch", "", false},
      {"os_name", "", true},
      {"ram_mb", "", true},
      {"libc", "", true},
      {"emulated", "null", false},
      {"cpu", "null", false},
      {"rosetta_installed", "null", true},
      {"session", "\"none\"", true},
      {"session", "\"None\"", false},
      {"os", "\"Windows\"", false},
      {"os", "\"other\"", true},
      {"native_arch", "\"amd64\"", false},
      {"windows_build", "4294967295", true},
      {"windows_build", "4294967296", false},
      {"ram_mb", "16384.0", false},
      {"ram_mb", "-1", false},
      {"ram_mb", "1e3", false},
      {"ram_mb", "\"16384\"", false},
      {"emulated", "0", false},
      {"id_like", "[1]", false},
      {"notes", "[null]", false},
      {"cpu", R"({"brand":"x"})", false},
      {"cpu", R"({"features":[],"logical_cores":-2})", false},
      {"gpus", R"([{"vendor":"AMD"}])", false},
      {"gpus", R"([{"name":"A","name":"B"}])", false},
      {"libc", R"({"version":"2.36"})", false},
      {"libc", R"({"kind":"glibc"})", true},
      {"libc", R"({"kind":"GLIBC"})", false},
      {"libc", R"(["musl","1.2"])", true},
  };
  for (const Case& c : cases) {
    const std::string text = with_member(c.key, c.value);
    const Result<Profile> read = deserialize_profile(text);
    EXPECT_EQ(read.ok(), c.reads) << text << (read ? "" : " : " + read.error());
  }

  // "none" and null must stay apart: the first says that there is no graphical session, the second
  // that the session is unknown.
  const Result<Profile> none = deserialize_profile(with_member("session", "\"none\""));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->session, DesktopSession::None);
  EXPECT_EQ(deserialize_profile(with_member("session", "null"))->session, std::nullopt);
  EXPECT_EQ(deserialize_profile(with_member("libc", R"({"kind":"glibc"})"))->libc,
            (Libc{LibcKind::Glibc, std::nullopt}));
}

TEST(ProfileReader, DocumentShape) {
  const std::string good = *profile_json(Profile{});
  struct Case {
    std::string text;
    bool reads;
  };
  // One complete value is expected, with no byte-order mark before it and nothing but white space
  // after it. The array form gives all 19 values by position, so an array of two is refused.
  const std::vector<Case> cases = {
      {good + " x", false},
      {good + "}", false},
      {good + good, false},
      {"\xEF\xBB\xBF" + good, false},
      {"", false},
      {"[]", false},
      {"null", false},
      {good.substr(0, good.size() - 1) + ",\"os\":\"linux\"}", false},  // a repeated member
      {R"(["windows",null,null,null,null,"x64","x64",false,null,null,[],"other",null,null,)"
       R"({"features":[]},null,null,[],[]])",
       true},  // the array form
      {R"(["windows",null])", false},
  };
  for (const Case& c : cases) EXPECT_EQ(deserialize_profile(c.text).ok(), c.reads) << c.text;
}

}  // namespace
}  // namespace tolvane::feed
