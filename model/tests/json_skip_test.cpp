/*
 * Checks the callback that lets a reader drop object members while parsing. The first two tests
 * compare the result with a parse of the same document written without those members; the last
 * shows that dropped values are exempt from the depth limit but not from syntax checks.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/json.h"

namespace tolvane::model {
namespace {

// The callback keeps a view of the key, so the characters behind it must outlive the returned
// options.
JsonReadOptions skipping_key(std::string_view skipped, std::size_t max_depth = 128) {
  JsonReadOptions options;
  options.max_depth = max_depth;
  options.skip_member = [skipped](std::size_t, std::string_view key) { return key == skipped; };
  return options;
}

TEST(JsonSkipMember, SkippedMembersAreLeftOut) {
  Result<JsonValue> parsed =
      parse_json(R"({"a":1,"x":{"y":[1,{"x":2}]},"b":{"x":"s","c":true},"x":null})", skipping_key("x"));
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  Result<JsonValue> expected = parse_json(R"({"a":1,"b":{"c":true}})");
  ASSERT_TRUE(expected.ok());
  EXPECT_EQ(*parsed, *expected);
}

TEST(JsonSkipMember, AskedWithTheDepthOfTheHoldingObject) {
  JsonReadOptions options;
  // Arrays count as levels too: the members of "a" are at depth 2, while "e" sits at depth 3 and
  // stays.
  options.skip_member = [](std::size_t depth, std::string_view) { return depth == 2; };
  Result<JsonValue> parsed = parse_json(R"({"a":{"b":1,"c":[2]},"d":[{"e":3}]})", options);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  Result<JsonValue> expected = parse_json(R"({"a":{},"d":[{"e":3}]})");
  ASSERT_TRUE(expected.ok());
  EXPECT_EQ(*parsed, *expected);
}

TEST(JsonSkipMember, SkippedValuesAreSyntaxCheckedAtAnyDepth) {
  const std::size_t deep = 100'000;
  const std::string nested = std::string(deep, '[') + std::string(deep, ']');
  // The skipped value may nest 100,000 deep under a limit of 3, but the same limit refuses four
  // levels in a kept member.
  EXPECT_TRUE(parse_json(R"({"x":)" + nested + R"(,"a":[[1]]})", skipping_key("x", 3)).ok());
  EXPECT_FALSE(parse_json(R"({"x":1,"a":[[[1]]]})", skipping_key("x", 3)).ok());
  EXPECT_FALSE(parse_json(R"({"x":[1,],"a":1})", skipping_key("x")).ok());
  EXPECT_FALSE(parse_json(R"({"x":)" + std::string(deep, '['), skipping_key("x")).ok());
  EXPECT_FALSE(parse_json("{\"x\":\"\xC3(\"}", skipping_key("x")).ok());
}

}  // namespace
}  // namespace tolvane::model
