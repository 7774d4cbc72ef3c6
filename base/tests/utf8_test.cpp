/*
 * Pins down UTF-8 decoding and the white space handling built on it. The first test covers the
 * decoder at sequence boundaries, the second the White_Space predicate by itself. The last two run
 * trimming and searching, which combine both: they decode a character and then ask the predicate
 * about it. Broken bytes matter throughout, because they must neither decode nor pass for white
 * space.
 */
#include "base/utf8.h"
#include "base/trim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

TEST(DecodeUtf8, ValidAndInvalidSequences) {
  const struct {
    std::string bytes;
    std::optional<char32_t> code_point;
  } cases[] = {
      {"A", U'A'},
      {"\xc2\x85", 0x85},
      {"\xdf\xbf", 0x7FF},
      {"\xe3\x80\x80", 0x3000},
      {"\xef\xbf\xbf", 0xFFFF},
      {"\xf0\x9f\x98\x80", 0x1F600},
      {"\xf4\x8f\xbf\xbf", 0x10FFFF},
      {"\x80", std::nullopt},              // continuation byte alone
      {"\xc2", std::nullopt},              // cut short
      {"\xe3\x80", std::nullopt},          // cut short
      {"\xc2\x41", std::nullopt},          // second byte is no continuation
      {"\xc0\x80", std::nullopt},          // overlong
      {"\xe0\x80\xaf", std::nullopt},      // overlong
      {"\xf0\x80\x80\xaf", std::nullopt},  // overlong
      {"\xed\xa0\x80", std::nullopt},      // surrogate
      {"\xf4\x90\x80\x80", std::nullopt},  // above U+10FFFF
      {"\xf8\x88\x80\x80\x80", std::nullopt},
      {"\xff", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<Utf8Char> decoded = decode_utf8_at(c.bytes, 0);
    // Stops the test on a mismatch, so the expected code point is read below only when there is
    // one.
    ASSERT_EQ(decoded.has_value(), c.code_point.has_value()) << testing::PrintToString(c.bytes);
    if (decoded) {
      EXPECT_EQ(decoded->code_point, *c.code_point);
      // Each valid case is a single character, so its length must be the whole string: 3 for
      // U+3000, 4 for U+1F600.
      EXPECT_EQ(decoded->length, c.bytes.size());
    }
  }
  // A position equal to the size gives none before any byte is read.
  EXPECT_EQ(decode_utf8_at("ab", 2), std::nullopt);
  EXPECT_TRUE(is_valid_utf8("plain, é, \u3000, \U0001F600"));
  EXPECT_FALSE(is_valid_utf8("ok\xe3\x80"));
}

TEST(UnicodeWhitespace, ExactlyTheWhiteSpaceProperty) {
  const std::vector<char32_t> white = {
      0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
      0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
  };
  // Neighbours of the list, and look-alikes that are not White_Space.
  const std::vector<char32_t> not_white = {
      0x00,   0x08,   0x0E,   0x1F,   0x21,   0x84,   0x86,   0x9F,   0xA1,   0x167F, 0x1681, 0x180E,
      0x1FFF, 0x200B, 0x200C, 0x2027, 0x202A, 0x202E, 0x2030, 0x205E, 0x2060, 0x2FFF, 0x3001, 0xFEFF,
  };
  // The cast makes a failure print the code point as a hexadecimal number.
  for (const char32_t c : white) EXPECT_TRUE(is_unicode_whitespace(c)) << std::hex << std::uint32_t{c};
  for (const char32_t c : not_white) EXPECT_FALSE(is_unicode_whitespace(c)) << std::hex << std::uint32_t{c};
}

TEST(TrimUnicodeWhitespace, BothEndsWholeCharactersOnly) {
  const struct {
    std::string text;
    std::string trimmed;
  } cases[] = {
      {"  a b  ", "a b"},
      {"\t\r\n\v\fa\r\n", "a"},
      {"\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000\u0085a\u3000\u0085", "a"},
      {"\u200ba\u200b", "\u200ba\u200b"},  // zero-width space is not white space
      {"\ufeffa", "\ufeffa"},
      {" \u3000 ", ""},
      {"", ""},
      // Broken characters stop trimming instead of being cut into.
      {"a\xa0", "a\xa0"},           // the second byte of U+00A0 alone
      {"a\x80\x80 ", "a\x80\x80"},  // the last two bytes of U+3000 alone
      {"\xe3\x80 a", "\xe3\x80 a"},
      {" \xff ", "\xff"},
  };
  // In "a\x80\x80 " the space goes first; the backward scan then passes two continuation bytes and
  // reaches "a", whose length of 1 is not the 3 bytes scanned, so trimming ends there.
  for (const auto& c : cases) {
    EXPECT_EQ(trim_unicode_whitespace(c.text), c.trimmed) << testing::PrintToString(c.text);
  }
  EXPECT_EQ(trim_unicode_whitespace_start(" \u3000a "), "a ");
  EXPECT_EQ(trim_unicode_whitespace_end(" a\u3000 "), " a");
}

TEST(FindUnicodeWhitespace, FirstWholeCharacter) {
  EXPECT_EQ(find_unicode_whitespace("abc def"), 3u);
  EXPECT_EQ(find_unicode_whitespace("abc\u3000def"), 3u);
  // Offsets count bytes, not characters: é takes two, so the no-break space starts at 2.
  EXPECT_EQ(find_unicode_whitespace("é\u00a0"), 2u);
  EXPECT_EQ(find_unicode_whitespace("\xff\x85 x"), 2u);  // 0x85 alone is no U+0085
  EXPECT_EQ(find_unicode_whitespace("abc"), std::string_view::npos);
  EXPECT_EQ(find_unicode_whitespace(""), std::string_view::npos);
}

}  // namespace
}  // namespace tolvane
