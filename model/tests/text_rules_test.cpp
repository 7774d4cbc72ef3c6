#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/case_mapping.h"
#include "model/path_rules.h"
#include "model/shorten.h"

namespace tolvane::model {
namespace {

const std::string ellipsis = "\xE2\x80\xA6";

TEST(ShortenText, CutsAtTheLastWholeCharacter) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", 0, ""},
      {"abc", 3, "abc"},
      {"abcd", 3, "abc" + ellipsis},
      {"abcd", 0, ellipsis},
      {"a\xC3\xA9", 2, "a" + ellipsis},             // é over bytes 2 and 3
      {"a\xC3\xA9z", 3, "a\xC3\xA9" + ellipsis},    // é ends at the limit
      {"ab\xF0\x9F\x98\x80z", 4, "ab" + ellipsis},  // a four-byte emoji over bytes 3 to 6
      {"ab\xF0\x9F\x98\x80z", 6, "ab\xF0\x9F\x98\x80" + ellipsis},
  };
  for (const Case& c : cases) EXPECT_EQ(shorten_text(c.text, c.limit), c.expected) << c.text << " " << c.limit;
}

TEST(LowerCaseFull, UnicodeDefaultMapping) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"Notes App", "notes app"},
      {"\xC3\x89"
       "DITION",
       "\xC3\xA9"
       "dition"},                                                                  // ÉDITION
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},    // ΟΔΟΣ: final sigma
      {"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},                                    // ΣΑ: sigma not at the end
      {"\xCE\xA3", "\xCF\x83"},                                                    // Σ alone: no letter before it
      {"\xCE\x91\xCE\xA3.", "\xCE\xB1\xCF\x82."},                                  // ΑΣ.: final before a full stop
      {"\xCE\x9F\xCE\xA3 \xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x82 \xCE\xBF\xCF\x82"},  // at the end of each word
      {"\xC4\xB0stanbul", "i\xCC\x87stanbul"},                                     // İ: full mapping, not Turkish
      {"I", "i"},                                                                  // no Turkish dotless i
      {"\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"\xD8\xAA\xD8\xB7\xD8\xA8\xD9\x8A\xD9\x82", "\xD8\xAA\xD8\xB7\xD8\xA8\xD9\x8A\xD9\x82"},  // Arabic: unchanged
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // Deseret, beyond U+FFFF
      {"a\x80Z", "a\xEF\xBF\xBDz"},              // a stray byte
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(lower_case_full(text), expected) << text;
}

TEST(IsSafeRelativePath, AcceptsAndRefuses) {
  const std::vector<std::string> accepted = {
      "a", "v1.2.0/notes-1.2.0-windows-x64.msi", "a/b/c", "a..b", ".hidden", "a/.b", "x_y-z.Z9", std::string(2048, 'a'),
  };
  for (const std::string& path : accepted) EXPECT_TRUE(is_safe_relative_path(path)) << path;

  const std::vector<std::string> refused = {
      "",      "/a",  "a/",   "a//b", ".",   "..",  "./a", "a/./b",    "a/..", "../../other",          "v1/%2e%2e/x",
      "a%2fb", "a b", "a\\b", "a?b",  "a#b", "a+b", "a:b", "\xC3\xA9", "a\nb", std::string(2049, 'a'),
  };
  for (const std::string& path : refused) EXPECT_FALSE(is_safe_relative_path(path)) << path;
}

}  // namespace
}  // namespace tolvane::model
