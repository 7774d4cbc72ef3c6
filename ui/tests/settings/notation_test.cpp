/*
 * Pins down the text notation from both sides: what the writer emits for a sequence of calls, and
 * what the reader accepts, returns or reports with a line and column. The character tests send
 * text through the writer and back through the reader, so the two must agree on one set of
 * escapes. Both hold a failure as state, which the tests ask for afterwards through `ok()` or
 * `finish()`. The last tests run the same notation through the string map functions.
 */
#include "ui/settings/notation.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/utf16.h"
#include "ui/settings/text_map.h"

namespace tolvane::ui {
namespace {

// Finishing consumes the writer, hence the `std::move`. A failure is recorded without ending the
// test, and the empty string returned then keeps a failed result from being dereferenced.
std::string written_text(std::string_view value) {
  NotationWriter writer;
  writer.text(value);
  Result<std::string> text = std::move(writer).finish();
  EXPECT_TRUE(text.ok()) << text.error();
  return text.ok() ? *text : std::string();
}

// `finish()` has to follow the read, because it is what turns text left over after the string into
// a failure.
std::string read_back(std::string_view notation) {
  NotationReader reader(notation);
  std::string text = reader.read_text();
  reader.finish();
  EXPECT_TRUE(reader.ok()) << notation << "\n" << reader.failure().message;
  return text;
}

struct Escape {
  std::string_view text;
  std::string_view written;
};

TEST(NotationText, EscapesWhatItMustAndNothingElse) {
  const Escape escapes[] = {
      {"plain ascii 123", "\"plain ascii 123\""},
      {"\\ \" '", "\"\\\\ \\\" \\'\""},
      {std::string_view("\0\t\n\r", 4), "\"\\0\\t\\n\\r\""},
      {"\x01\x1f\x7f", "\"\\u{1}\\u{1f}\\u{7f}\""},                            // Cc
      {"\u00ad\u200b\u200e\ufeff", "\"\\u{ad}\\u{200b}\\u{200e}\\u{feff}\""},  // Cf
      {"\ue000\U000F0000", "\"\\u{e000}\\u{f0000}\""},                         // Co
      {"\u0378\U000E0080", "\"\\u{378}\\u{e0080}\""},                          // Cn
      {"\u2028\u2029", "\"\\u{2028}\\u{2029}\""},                              // Zl, Zp
      {"\u00a0\u3000", "\"\\u{a0}\\u{3000}\""},                                // Zs, the space excepted
      {"e\u0301 \u200d", "\"e\\u{301} \\u{200d}\""},                           // Grapheme_Extend
      {"مستودع Kesmark ÷ 漢字 😀", "\"مستودع Kesmark ÷ 漢字 😀\""},
  };
  for (const Escape& escape : escapes) {
    EXPECT_EQ(written_text(escape.text), escape.written);
    EXPECT_EQ(read_back(escape.written), escape.text) << escape.written;
  }
}

TEST(NotationText, EveryCharacterRoundTrips) {
  std::u16string units;
  // Takes each code point below U+3000, then one in 97 up to U+10FFFF. Surrogates are left out
  // because a lone one has no valid UTF-8 form.
  for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x3000 ? 1 : 97)) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (c < 0x10000) {
      units += static_cast<char16_t>(c);
    } else {
      // Splits a code point above U+FFFF into its surrogate pair. U+1F600 leaves 0xF600 after the
      // subtraction: the upper ten bits give 0xD83D, the lower ten 0xDE00.
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  const std::string all = platform::utf16_to_utf8(units);
  const std::string written = written_text(all);
  // The input holds a line feed, as the loop passes through 10, so finding none here shows that it
  // was escaped.
  EXPECT_EQ(written.find('\n'), std::string::npos);
  EXPECT_EQ(read_back(written), all);
}

TEST(NotationText, UnicodeEscapesTakeOneToSixDigits) {
  EXPECT_EQ(read_back("\"\\u{41}\\u{00042}\\u{10FFFF}\""), "AB\U0010FFFF");
  // In turn: seven digits, no digit, no closing brace, a digit that is not hexadecimal. Column 2
  // is the backslash, wherever in the escape the reading stopped.
  for (std::string_view bad : {"\"\\u{0000041}\"", "\"\\u{}\"", "\"\\u{41\"", "\"\\u{4g}\""}) {
    NotationReader reader(bad);
    reader.read_text();
    ASSERT_FALSE(reader.ok()) << bad;
    EXPECT_EQ(reader.failure().message, "1:2: Invalid Unicode escape") << bad;
  }
}

TEST(NotationWriter, RefusesWhatCouldNotBeReadBack) {
  NotationWriter bad_text;
  // 0xC3 announces a two-byte UTF-8 sequence, and `(` cannot be its second byte.
  bad_text.text("\xC3(");
  EXPECT_FALSE(std::move(bad_text).finish().ok());

  NotationWriter bad_name;
  bad_name.name("two words");
  EXPECT_FALSE(std::move(bad_name).finish().ok());

  NotationWriter deep;
  // Opens exactly as many lists as the limit allows, each inside the one before. The next one is
  // refused, and its error stays in the writer until `finish()`.
  for (int i = 0; i < kNotationDepthLimit; ++i) {
    deep.open_list();
    deep.element();
  }
  EXPECT_TRUE(deep.ok());
  deep.open_list();
  Result<std::string> text = std::move(deep).finish();
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error(), "Exceeded the nesting limit of 128");
}

TEST(NotationWriter, NotationWordsAreWrittenRaw) {
  NotationWriter writer;
  writer.open_list();
  // The first three names mean something in the notation and need `r#` to be read as names. A
  // leading underscore or a letter outside ASCII needs no prefix.
  for (std::string_view name : {"true", "Some", "NaNf32", "Grid", "_x1", "Ünïcode"}) {
    writer.element();
    writer.name(name);
  }
  writer.close_list();
  EXPECT_EQ(*std::move(writer).finish(), "[r#true,r#Some,r#NaNf32,Grid,_x1,Ünïcode]");

  NotationReader reader("[r#true, r#Some, Grid]");
  NotationCursor cursor;
  reader.open_list(cursor);
  std::string_view names[] = {"true", "Some", "Grid"};
  // `read_variant` returns the index of the matched name in `names`, and the `r#` is not part of
  // the match.
  for (std::size_t expected = 0; reader.next_element(cursor); ++expected) {
    EXPECT_EQ(reader.read_variant("Words", names), expected);
  }
  reader.finish();
  EXPECT_TRUE(reader.ok());
}

TEST(NotationWriter, PrettyLayout) {
  NotationWriter writer(PrettyLayout{"\r\n", "  ", " "});
  writer.open_record();
  writer.field("list");
  writer.open_list();
  // A value is announced before it is written: `element()` in a list, `field()` in a record,
  // `entry()` and then `colon()` around a map's key. `Some` adds no level of indentation, and an
  // empty container stays on one line.
  writer.element();
  writer.integer(-1);
  writer.element();
  writer.open_some();
  writer.open_list();
  writer.element();
  writer.boolean(true);
  writer.close_list();
  writer.close_some();
  writer.close_list();
  writer.field("empty");
  writer.open_list();
  writer.close_list();
  writer.field("map");
  writer.open_map();
  writer.entry();
  writer.text("k");
  writer.colon();
  writer.open_map();
  writer.close_map();
  writer.close_map();
  writer.field("none");
  writer.none();
  writer.close_record();
  EXPECT_EQ(*std::move(writer).finish(),
            "(\r\n"
            "  list: [\r\n"
            "    -1,\r\n"
            "    Some([\r\n"
            "      true,\r\n"
            "    ]),\r\n"
            "  ],\r\n"
            "  empty: [],\r\n"
            "  map: {\r\n"
            "    \"k\": {},\r\n"
            "  },\r\n"
            "  none: None,\r\n"
            ")");
}

TEST(NotationReader, BlanksAndComments) {
  // Every blank of the notation, comments of both kinds, and lines counted by line feeds only.
  NotationReader reader(
      " \t\v\f\r\n\u0085\u200e\u200f\u2028\u2029 // line comment\r\n"
      "/* block /* nested */ still comment */[ /**/ 1 //\n, -2 ,]\r\n  ?");
  NotationCursor cursor;
  reader.open_list(cursor);
  std::vector<std::int64_t> numbers;
  while (reader.next_element(cursor)) numbers.push_back(reader.read_int64());
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, -2}));
  reader.finish();
  ASSERT_FALSE(reader.ok());
  EXPECT_EQ(reader.failure().message, "5:3: Non-whitespace trailing characters");
}

TEST(NotationReader, ColumnsCountCharacters) {
  NotationReader reader("[\"ابج\", 😀]");
  NotationCursor cursor;
  reader.open_list(cursor);
  while (reader.next_element(cursor)) reader.read_text();
  // The bracket is column 1, the string with its quotes takes 2 to 6, the comma and the blank 7
  // and 8. Bytes would give a larger number, as each Arabic letter takes two.
  EXPECT_EQ(reader.failure().message, "1:9: Expected string");
}

TEST(NotationReader, IntegerRanges) {
  struct Case {
    std::string_view text;
    bool int64_ok;
    bool uint64_ok;
    bool uint16_ok;
  };
  const Case cases[] = {
      {"0", true, true, true},
      {"-0", true, true, true},
      {"65535", true, true, true},
      {"65536", true, true, false},
      {"-1", true, false, false},
      {"9223372036854775807", true, true, false},
      {"-9223372036854775808", true, false, false},
      {"-9223372036854775809", false, false, false},
      {"18446744073709551615", false, true, false},
      {"18446744073709551616", false, false, false},
  };
  // The rows sit on both sides of the limits of each type. `-0` is accepted even as unsigned, `-1`
  // is not.
  for (const Case& c : cases) {
    NotationReader as_int64(c.text);
    as_int64.read_int64();
    EXPECT_EQ(as_int64.ok(), c.int64_ok) << c.text;
    NotationReader as_uint64(c.text);
    as_uint64.read_uint64();
    EXPECT_EQ(as_uint64.ok(), c.uint64_ok) << c.text;
    NotationReader as_uint16(c.text);
    as_uint16.read_uint16();
    EXPECT_EQ(as_uint16.ok(), c.uint16_ok) << c.text;
  }
  // The magnitude of this value is one more than INT64_MAX, so it cannot be read as a positive
  // int64 and then negated.
  NotationReader lowest("-9223372036854775808");
  EXPECT_EQ(lowest.read_int64(), INT64_MIN);
}

TEST(TextMap, PrettyFileLayoutReadsBackUnchanged) {
  const TextMap map = {{"settings", "(view:Table,language:\"de\")"}, {"window", "x\r\ny\t\\"}, {"", ""}};
  Result<std::string> text = write_text_map(map, PrettyLayout{"\r\n", "    ", " "});
  ASSERT_TRUE(text.ok());
  EXPECT_TRUE(text->starts_with("{\r\n    \""));
  EXPECT_TRUE(text->ends_with("\",\r\n}"));
  EXPECT_NE(text->find("    \"settings\": \"(view:Table,language:\\\"de\\\")\",\r\n"), std::string::npos) << *text;
  EXPECT_NE(text->find("    \"window\": \"x\\r\\ny\\t\\\\\",\r\n"), std::string::npos) << *text;
  Result<TextMap> back = read_text_map(*text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, map);

  EXPECT_EQ(*write_text_map({}, PrettyLayout{"\r\n", "    ", " "}), "{}");
}

TEST(TextMap, LenientShapeLaterKeyWins) {
  // A repeated key is accepted and its later value wins, unlike a repeated field of a settings
  // record, which is an error.
  Result<TextMap> map = read_text_map("// saved\n{\"a\": \"1\", /* x */ \"b\":\"2\"\n, \"a\": \"3\"}\n// end\n");
  ASSERT_TRUE(map.ok()) << map.error();
  EXPECT_EQ(*map, (TextMap{{"a", "3"}, {"b", "2"}}));
  for (std::string_view bad : {"{\"a\": 1}", "{a: \"1\"}", "{\"a\" \"1\"}", "[]", "{\"a\": \"1\"} x", "{"}) {
    EXPECT_FALSE(read_text_map(bad).ok()) << bad;
  }
  EXPECT_EQ(read_text_map("{\"a\": 1}").error(), "1:7: Expected string");
}

}  // namespace
}  // namespace tolvane::ui
