#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"

namespace tolvane {
namespace {

// Every code point next_code_point reads from `text`, and the byte where each one started.
std::vector<std::pair<std::size_t, char32_t>> walk(std::string_view text) {
  std::vector<std::pair<std::size_t, char32_t>> read;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t c = next_code_point(text, pos);
    read.emplace_back(start, c);
  }
  return read;
}

// An ill-formed sequence is one U+FFFD for its maximal well-formed start, as the Unicode standard
// recommends (and ICU's U8_NEXT_OR_FFFD does): the next character is never swallowed.
TEST(NextCodePoint, ReplacesEachMaximalIllFormedPart) {
  using Read = std::vector<std::pair<std::size_t, char32_t>>;
  const struct {
    std::string text;
    Read expected;
  } cases[] = {
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {{0, U'a'}, {1, 0xE9}, {3, 0x20AC}, {6, 0x1F600}}},
      {"\xE2\x82"
       "A",
       {{0, 0xFFFD}, {2, U'A'}}},                                                  // cut short before an ASCII letter
      {"\xF0\x9F\x98", {{0, 0xFFFD}}},                                             // cut short at the end
      {"\x80\x80", {{0, 0xFFFD}, {1, 0xFFFD}}},                                    // lone continuations, one each
      {"\xC0\xAF", {{0, 0xFFFD}, {1, 0xFFFD}}},                                    // C0 never starts a sequence
      {"\xE0\x80\x80", {{0, 0xFFFD}, {1, 0xFFFD}, {2, 0xFFFD}}},                   // overlong: E0 needs A0..BF
      {"\xED\xA0\x80", {{0, 0xFFFD}, {1, 0xFFFD}, {2, 0xFFFD}}},                   // surrogate: ED needs 80..9F
      {"\xF4\x90\x80\x80", {{0, 0xFFFD}, {1, 0xFFFD}, {2, 0xFFFD}, {3, 0xFFFD}}},  // above U+10FFFF
      {"\xF5"
       "a",
       {{0, 0xFFFD}, {1, U'a'}}},
  };
  for (const auto& c : cases) EXPECT_EQ(walk(c.text), c.expected) << testing::PrintToString(c.text);
}

TEST(LastCodePoint, WholeLastCharacterElseReplacement) {
  EXPECT_EQ(last_code_point("a"), U'a');
  EXPECT_EQ(last_code_point("ab\xD9\x85"), 0x0645u);
  EXPECT_EQ(last_code_point("\xF0\x9F\x98\x80"), 0x1F600u);
  EXPECT_EQ(last_code_point("a\xF0\x9F\x98"), 0xFFFDu);  // cut short
  EXPECT_EQ(last_code_point("a\x80"), 0xFFFDu);          // a continuation after ASCII
  EXPECT_EQ(last_code_point("\xC3\xA9\xA9"), 0xFFFDu);   // one continuation too many
  EXPECT_EQ(last_code_point("\x80\x80\x80\x80\x80"), 0xFFFDu);
}

TEST(AppendUtf8, EncodesEveryLengthAndRoundTrips) {
  std::string out;
  for (const char32_t c :
       {U'A', char32_t{0x7FF}, char32_t{0x800}, char32_t{0xFFFF}, char32_t{0x10000}, char32_t{0x10FFFF}}) {
    out.clear();
    append_utf8(out, c);
    const std::optional<Utf8Char> back = decode_utf8_at(out, 0);
    ASSERT_TRUE(back) << static_cast<std::uint32_t>(c);
    EXPECT_EQ(back->code_point, c);
    EXPECT_EQ(back->length, out.size());
  }
  EXPECT_EQ(count_utf8_chars("a\xC3\xA9\xF0\x9F\x98\x80"), 3u);
  EXPECT_EQ(to_valid_utf8("a\xE2\x82"
                          "b"),
            "a\xEF\xBF\xBD\xEF\xBF\xBD"
            "b");  // one per byte
}

TEST(AsciiCase, OnlyAsciiLettersFold) {
  EXPECT_EQ(lower_ascii_letters("MixED-123 \xC3\x89"), "mixed-123 \xC3\x89");
  EXPECT_TRUE(equals_ignoring_ascii_case("SetUp.MSI", "setup.msi"));
  EXPECT_FALSE(equals_ignoring_ascii_case("\xC3\x89", "\xC3\xA9"));  // É is not folded
  EXPECT_FALSE(equals_ignoring_ascii_case("abc", "abcd"));
  EXPECT_TRUE(ends_with_ignoring_ascii_case("icon.PNG", ".png"));
  EXPECT_FALSE(ends_with_ignoring_ascii_case("png", ".png"));
  EXPECT_EQ(lower_sha256_hex(std::string(64, 'A')), std::string(64, 'a'));
  EXPECT_EQ(lower_sha256_hex(std::string(63, 'a')), std::nullopt);
  EXPECT_EQ(lower_sha256_hex(std::string(63, 'a') + "g"), std::nullopt);
  EXPECT_TRUE(is_ascii_digits("0123"));
  EXPECT_FALSE(is_ascii_digits(""));
}

}  // namespace
}  // namespace tolvane
