/*
 * Turns cached entries into one-line JSON and, where the exact bytes matter, parses the text again
 * to compare. Body and signature are stored as JSON strings, even when they hold JSON themselves.
 */
#include "model/repository_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "model/json.h"

namespace tolvane::model {
namespace {

TEST(RepositoryCache, StoredForm) {
  // A missing signature is stored as null and an empty one as "", so the two stay distinct.
  EXPECT_EQ(serialize_cached(Cached{"{}", std::nullopt}), R"({"body":"{}","signature":null})");
  EXPECT_EQ(serialize_cached(Cached{"", ""}), R"({"body":"","signature":""})");
  EXPECT_EQ(serialize_cached(Cached{"caf\xC3\xA9 \xD8\xB9", "sig"}),
            "{\"body\":\"caf\xC3\xA9 \xD8\xB9\",\"signature\":\"sig\"}");
}

TEST(RepositoryCache, BodyAndSignatureReadBackByteForByte) {
  // Holds quotes, backslashes, line breaks, a tab and control characters, which all need escaping.
  const std::string body = "{\"name\": \"Kesmark \\\"core\\\"\",\r\n\t\"path\": \"C:\\\\x\"}\n\x01\x1f";
  const std::string signature = "{\"key_id\":\"k1\",\"sig\":\"AAAA\"}\n";
  const std::string stored = serialize_cached(Cached{body, signature});
  EXPECT_EQ(stored.find('\n'), std::string::npos);

  Result<JsonValue> parsed = parse_json(stored);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  ASSERT_EQ(parsed->members().size(), 2u);
  EXPECT_EQ(parsed->members()[0].key, "body");
  EXPECT_EQ(parsed->members()[0].value.as_string(), body);
  EXPECT_EQ(parsed->members()[1].key, "signature");
  EXPECT_EQ(parsed->members()[1].value.as_string(), signature);
}

TEST(RepositoryCache, InvalidUtf8StillGivesJson) {
  // Each bad byte becomes U+FFFD, so such input does not read back unchanged.
  const std::string stored =
      serialize_cached(Cached{"a\xFF"
                              "b",
                              "\xC3"});
  EXPECT_EQ(stored,
            "{\"body\":\"a\xEF\xBF\xBD"
            "b\",\"signature\":\"\xEF\xBF\xBD\"}");
  EXPECT_TRUE(parse_json(stored).ok());
}

}  // namespace
}  // namespace tolvane::model
