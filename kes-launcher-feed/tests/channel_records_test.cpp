/*
 * Pins the text forms of the channel records: wire names of platforms and graphics needs, the
 * index of a first slash, equality of requirements, and the JSON reader that fills them. Platform
 * names are checked in both directions, so a change to one direction alone fails here. The reader
 * cases turn text into a JsonValue first and hand that to read_requirements, which returns a
 * status and writes into an optional target. Those cases compare whole Requirements values, so
 * they lean on the equality that a separate test covers.
 */
#include "feed/channel_records.h"

#include <gtest/gtest.h>

#include "feed/channel_record_readers.h"

namespace tolvane::feed {
namespace {

TEST(ChannelRecords, PlatformWireNames) {
  const std::pair<Platform, std::string_view> names[] = {
      {Platform::WindowsX64, "windows-x64"}, {Platform::WindowsArm64, "windows-arm64"},
      {Platform::MacosArm64, "macos-arm64"}, {Platform::MacosX64, "macos-x64"},
      {Platform::LinuxX64, "linux-x64"},     {Platform::LinuxArm64, "linux-arm64"},
  };
  for (const auto& [platform, name] : names) {
    EXPECT_EQ(platform_wire_name(platform), name);
    EXPECT_EQ(platform_from_wire_name(name), platform);
  }
  // Matching is exact: a different case, a trailing space, a bare prefix and the empty string each
  // give nullopt, not the nearest name.
  for (const std::string_view other : {"Windows-x64", "windows-x86", "windows-x64 ", "", "windows"}) {
    EXPECT_EQ(platform_from_wire_name(other), std::nullopt) << other;
  }
  EXPECT_EQ(gpu_requirement_wire_name(GpuRequirement::Required), "required");
}

TEST(ChannelRecords, FirstSlash) {
  EXPECT_EQ(find_first_slash("/abc"), 0u);
  // The index counts from zero, and the later slash at 7 plays no part.
  EXPECT_EQ(find_first_slash("abc/def/g"), 3u);
  EXPECT_EQ(find_first_slash("abc"), std::nullopt);
  EXPECT_EQ(find_first_slash(""), std::nullopt);
}

TEST(ChannelRecords, RequirementsEquality) {
  Requirements stated;
  stated.cpu_features = {"avx2", "sse4.2"};
  Requirements reordered = stated;
  reordered.cpu_features = {"sse4.2", "avx2"};
  // Features compare as an ordered list, so the same two names swapped make a different record.
  EXPECT_NE(stated, reordered);

  Requirements gpu_none = stated;
  gpu_none.gpu = GpuRequirement::None;
  EXPECT_NE(stated, gpu_none);  // no graphics need stated is not "none"

  Requirements empty_min_os = stated;
  empty_min_os.min_os = MinOs{};
  EXPECT_NE(stated, empty_min_os);
  EXPECT_EQ(empty_min_os, empty_min_os);
}

TEST(ChannelRecords, RequirementsReader) {
  const auto read = [](std::string_view text) {
    // The target starts filled so that the "null" case proves the reader clears it; starting from
    // nullopt, a reader that did nothing would pass.
    std::optional<Requirements> target = Requirements{};
    Result<model::JsonValue> json = model::parse_json(text);
    EXPECT_TRUE(json.ok()) << text;
    Result<void> status = read_requirements(*json, target);
    return std::make_pair(status.ok(), target);
  };
  EXPECT_EQ(read("null"), std::make_pair(true, std::optional<Requirements>()));
  EXPECT_EQ(read("{}"), std::make_pair(true, std::optional<Requirements>(Requirements{})));
  Requirements full;
  full.min_os = MinOs{22000, "13.1", "2.31"};
  full.ram_mb = 8192;
  full.disk_mb = 0;
  full.cpu_features = {"avx2"};
  full.gpu = GpuRequirement::Required;
  EXPECT_EQ(read(R"({"min_os":{"windows_build":22000,"macos":"13.1","glibc":"2.31"},"ram_mb":8192,"disk_mb":0,)"
                 R"("cpu_features":["avx2"],"gpu":"required"})"),
            std::make_pair(true, std::optional<Requirements>(full)));
  // The array form of the record, and a wire name written as a one-member object.
  EXPECT_EQ(read(R"([{"windows_build":22000,"macos":"13.1","glibc":"2.31"},8192,0,["avx2"],{"required":null}])"),
            std::make_pair(true, std::optional<Requirements>(full)));
  // The object form of a wire name takes one member whose value is null; another value or a second
  // member is refused.
  EXPECT_FALSE(read(R"({"gpu":{"required":1}})").first);
  EXPECT_FALSE(read(R"({"gpu":{"required":null,"none":null}})").first);
  EXPECT_FALSE(read(R"([null,null,null,null,null])").first);  // cpu_features null, array form
  EXPECT_FALSE(read(R"({"min_os":[]})").first);
  EXPECT_FALSE(read(R"({"ram_mb":-1})").first);
  EXPECT_FALSE(read("3").first);
}

}  // namespace
}  // namespace tolvane::feed
