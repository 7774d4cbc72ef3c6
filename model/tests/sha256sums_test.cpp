/*
 * Checks the reading of checksum lists from the file name rule up to the whole text. A line counts
 * only if it has a digest of 64 hex digits, white space and a name that the rule accepts. The
 * parser for whole texts skips other lines instead of failing, so an empty result can also mean
 * that no line was usable.
 */
#include "model/sha256sums.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane::model {
namespace {

const std::string upper_digest = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
const std::string lower_digest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string other_digest = std::string(64, 'e');
// Has the right length, so only the check of the digits can refuse it.
const std::string non_hex_digest = std::string(63, 'e') + 'g';

// 100 two-byte letters, then `extra` ASCII letters.
std::string accented_name(int extra) {
  std::string name;
  for (int i = 0; i < 100; ++i) name += "é";
  name.append(static_cast<std::size_t>(extra), 'a');
  return name;
}

TEST(IsSafeFileName, AcceptsAndRefuses) {
  // The limit of 200 counts bytes, not letters. Inner and leading spaces, a no-break space and
  // non-Latin letters are allowed.
  std::vector<std::string> accepted = {
      "app-1.0.msi",     "My App setup.msi", "تطبيق.msi", "日本語 セットアップ.exe",
      "dotted.name.msi", " leading space",   "a\u00a0b",  std::string(200, 'a'),
      accented_name(0),  // 200 bytes
  };
  // Device names only count as the whole part before the first dot.
  for (const std::string name : {"CONSOLE.msi", "com10.msi", "LPT.msi", "nullable.exe", "aux-tool.exe", "my.con",
                                 "COM\u2074.msi", "a\u200db.msi"})
    accepted.push_back(name);
  for (const std::string& name : accepted) EXPECT_TRUE(is_safe_file_name(name)) << name;

  // Device names are matched without regard to case, and "nul .msi" shows that a space before the
  // dot does not hide one. The superscript digits 1 to 3 count like plain ones after COM and LPT.
  // The direction marks are refused because they change the order in which a name is displayed,
  // while the joiner U+200D above is accepted.
  const std::vector<std::string> refused = {
      "",
      ".",
      "..",
      ".hidden",
      "a/b",
      "a\\b",
      "C:x",
      "a|b",
      "what?",
      "a\"b",
      "a*b",
      "a<b",
      "a>b",
      "tab\there",
      "line\nfeed",
      std::string("nul\0x", 5),
      "a\x1f",
      "a\x7f",
      "a\u0085b",
      "a\u009f",
      std::string(201, 'a'),
      accented_name(1),  // 201 bytes
      // Not UTF-8: a stray continuation byte, a cut character, an overlong "/".
      "a\x80.msi",
      "a\xc3",
      "a\xc0\xaf.msi",
      // Windows reads these as another name than the one shown, or opens a device for them.
      "trailing.",
      "trailing ",
      "app.msi.",
      "app.msi ",
      "CON",
      "con",
      "Prn.txt",
      "AUX.tar.gz",
      "NUL.msi",
      "nul .msi",
      "COM0",
      "COM1.msi",
      "com9.exe",
      "LPT1",
      "lpt5.msi",
      "COM\u00b9.msi",
      "LPT\u00b2",
      "com\u00b3",
      "app\u202egpj.exe",
      "a\u200eb.msi",
      "a\u200fb.msi",
      "a\u202ab.msi",
      "a\u202db.msi",
      "a\u2066b.msi",
      "a\u2069b.msi",
      "a\u061cb.msi",
  };
  for (const std::string& name : refused) EXPECT_FALSE(is_safe_file_name(name)) << name;
}

TEST(ParseSha256SumsLine, Table) {
  const Sha256Entry app{lower_digest, "app.msi"};
  // Digests come out in lower case whatever the input. Stars before the name are stripped, also
  // two of them, and white space at both ends is trimmed, including the carriage return. Among the
  // refused, the first digest has 63 digits and the second 65.
  const struct {
    std::string line;
    std::optional<Sha256Entry> expected;
  } cases[] = {
      {upper_digest + "  app.msi", app},
      {upper_digest + " *app.msi", app},
      {upper_digest + " **app.msi", app},
      {lower_digest + "\tapp.msi", app},
      {lower_digest + "\u3000app.msi", app},
      {"  " + lower_digest + "  app.msi  \r", app},
      {lower_digest + "  My App setup.msi", Sha256Entry{lower_digest, "My App setup.msi"}},
      {lower_digest + "  تطبيق.msi", Sha256Entry{lower_digest, "تطبيق.msi"}},
      // Refused.
      {lower_digest.substr(1) + "  app.msi", std::nullopt},
      {lower_digest + "0  app.msi", std::nullopt},
      {non_hex_digest + "  app.msi", std::nullopt},
      {lower_digest, std::nullopt},
      {lower_digest + "   ", std::nullopt},
      {lower_digest + "  *", std::nullopt},
      {lower_digest + "  .hidden", std::nullopt},
      {lower_digest + "  dir/app.msi", std::nullopt},
      {lower_digest + "  ..\\app.msi", std::nullopt},
      {"app.msi  " + lower_digest, std::nullopt},
      {"# " + lower_digest + "  app.msi", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_sha256sums_line(c.line), c.expected) << c.line;
  }
}

TEST(ParseSha256Sums, KeepsAcceptedLinesInOrder) {
  // Eight lines go in and four are kept: the comment, the blank line, the plain text and the
  // hidden name are skipped. The last line needs no line break at its end.
  const std::string text = "# checksums\r\n" + lower_digest + "  b.msi\r\n\r\n" + "not a line\n" + upper_digest +
                           " *a.msi\n" + other_digest + "  b.msi\n" + other_digest + "  .hidden\n" + other_digest +
                           "  last.tar.gz";
  const std::vector<Sha256Entry> expected = {
      {lower_digest, "b.msi"},
      {lower_digest, "a.msi"},
      {other_digest, "b.msi"},  // duplicates are all kept
      {other_digest, "last.tar.gz"},
  };
  EXPECT_EQ(parse_sha256sums(text), expected);
}

// In the last check the carriage return becomes part of the file name, which the name rule refuses
// as a control character. Neither of the two entries is therefore kept.
TEST(ParseSha256Sums, LineShapes) {
  EXPECT_EQ(parse_sha256sums(""), std::vector<Sha256Entry>{});
  EXPECT_EQ(parse_sha256sums("\n\n"), std::vector<Sha256Entry>{});
  EXPECT_EQ(parse_sha256sums(lower_digest + "  app.msi"), (std::vector<Sha256Entry>{{lower_digest, "app.msi"}}));
  EXPECT_EQ(parse_sha256sums(lower_digest + "  app.msi\n"), (std::vector<Sha256Entry>{{lower_digest, "app.msi"}}));
  // A carriage return inside a line is no line break.
  EXPECT_EQ(parse_sha256sums(lower_digest + "  a.msi\r" + lower_digest + "  b.msi\n"), std::vector<Sha256Entry>{});
}

}  // namespace
}  // namespace tolvane::model
