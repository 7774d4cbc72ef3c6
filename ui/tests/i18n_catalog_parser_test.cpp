/*
 * Tests the path from tab-separated catalog text to translated strings. The parser tests hand text
 * to parse_catalog_text and check both halves of its result, the tables and the warnings, with LF
 * and with CRLF line ends. The later tests go through LanguageCatalog records, where the first
 * lookup parses the text and logs its warnings, and follow the fallback from context to plain
 * entry to source string. The tests at the end also change the shared current language, which tr
 * reads, so they set it before they look anything up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/log_capture.h"
#include "ui/i18n/catalog_parser.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/log_targets.h"

namespace tolvane::ui {
namespace {

// Puts a '\r' before each '\n', so "a\nb" becomes "a\r\nb". A last line without '\n' gets no '\r',
// and a '\r' already in the text is not noticed, so the input must have plain LF ends.
std::string with_crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Runs every test on the LF text and on the same text with CRLF line ends.
class CatalogParser : public ::testing::TestWithParam<bool> {
 protected:
  // Test bodies pass LF text in both runs and the conversion happens only here, so one set of
  // expectations has to hold for both line ends.
  ParsedCatalog parse(const std::string& lf_text) {
    return parse_catalog_text(GetParam() ? with_crlf(lf_text) : lf_text);
  }
};

// The lambda turns the bool into the end of the test name, as in
// LineEnds/CatalogParser.FourWarnings/CRLF, so a failure shows which line ends broke.
INSTANTIATE_TEST_SUITE_P(LineEnds, CatalogParser, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CRLF" : "LF"; });

// The numbers beside the lines are the ones the warnings must report. Counting starts at 1 and
// includes the comment and the blank line, although neither of them gives a warning.
TEST_P(CatalogParser, FourWarnings) {
  const std::string text =
      "# comment\n"                                 // 1
      "\n"                                          // 2
      "  # word\n"                                  // 3: not a comment, one field
      "\tSave\t\n"                                  // 4: empty translation cut away, two fields
      "a\tb\tc\td\n"                                // 5: four fields
      "\tOpen\tÖffnen\n"                            // 6
      "\tOpen\tAufmachen\n"                         // 7: duplicate, empty context
      "month\tJan\tJan.\n"                          // 8
      "month\tJan\tJanuar\n"                        // 9: duplicate in a context
      "@plural\t{n} app|{n} apps\t1|2|3|4|5|6|7\n"  // 10: seven forms
      "@plural\t{n} day|{n} days\t1|2|3|4|5|6\n"    // 11: six are accepted
      "@msg\t{a}{b}\tx\n"                           // 12: placeholders touch
      "@msg\tBroken {name\tx\n"                     // 13: no closing brace
      "@msg\tNo placeholders\tKeine\n"              // 14: exact entry only
      "@id\tapp.open\tÖffnen\n"                     // 15
      "@id\tapp.open\tAuf\n";                       // 16: duplicate id
  const ParsedCatalog parsed = parse(text);
  // Warnings come in line order. A duplicate is reported as context, space, source, so an empty
  // context leaves two spaces before "Open".
  const std::vector<std::string> expected = {
      "i18n catalog: line 3: expected 3 tab-separated fields, got 1",
      "i18n catalog: line 4: expected 3 tab-separated fields, got 2",
      "i18n catalog: line 5: expected 3 tab-separated fields, got 4",
      "i18n catalog: line 7: duplicate key  Open",
      "i18n catalog: line 9: duplicate key month Jan",
      "i18n catalog: line 10: @plural expects 1 to 6 forms separated by '|', got 7",
      "i18n catalog: line 12: @msg template can't be matched: {a}{b}",
      "i18n catalog: line 13: @msg template can't be matched: Broken {name",
      "i18n catalog: line 16: duplicate key @id app.open",
  };
  // Compares whole vectors, so a missing, extra or reordered warning fails as well as a changed
  // text.
  EXPECT_EQ(parsed.warnings, expected);

  const CatalogTables& t = parsed.tables;
  EXPECT_EQ(t.plain.at("Open"), "Aufmachen");  // the later line wins
  EXPECT_EQ(t.plain.count("Save"), 0u);
  EXPECT_EQ(t.contexts.at("month").at("Jan"), "Januar");
  // An entry with too many forms is dropped whole, not cut down to the first six.
  EXPECT_EQ(t.plurals.count("{n} app|{n} apps"), 0u);
  EXPECT_EQ(t.plurals.at("{n} day|{n} days").size(), 6u);
  // Rejected templates still keep their exact entries.
  EXPECT_EQ(t.messages.at("{a}{b}"), "x");
  EXPECT_EQ(t.messages.at("Broken {name"), "x");
  EXPECT_EQ(t.messages.at("No placeholders"), "Keine");
  // None of the three @msg lines yields a template: two are rejected with a warning, and the one
  // without placeholders is kept as an exact entry without one.
  EXPECT_TRUE(t.templates.empty());
  EXPECT_EQ(t.ids.at("app.open"), "Auf");
}

// The first line ends in a mixed run of no-break space, space and tab, so the cut has to go on
// past ASCII and non-ASCII white space alike. In the CRLF run a '\r' follows that run and must not
// shield it.
TEST_P(CatalogParser, TrailingWhiteSpaceIsCutLeadingStays) {
  // U+00A0, U+3000 and U+2009 at the end of lines; a leading space in the source stays.
  const ParsedCatalog parsed = parse(
      "\tA\tTranslated\xC2\xA0 \t\n"
      "\t lead\tx\xE3\x80\x80\n"
      "\tB\tEnd\xE2\x80\x89");
  EXPECT_TRUE(parsed.warnings.empty());
  EXPECT_EQ(parsed.tables.plain.at("A"), "Translated");
  EXPECT_EQ(parsed.tables.plain.at(" lead"), "x");
  EXPECT_EQ(parsed.tables.plain.at("B"), "End");  // the last line has no LF
}

// The doubled backslashes of the C++ literals are single ones in the catalog. Fields are split at
// real tabs before escapes are decoded, so the escaped tab in the second source adds no field. An
// unknown escape such as \x and a lone backslash at the end of a line stay as written.
TEST_P(CatalogParser, EscapesInEveryField) {
  const ParsedCatalog parsed = parse(
      "\tTwo\\nlines\tZwei\\nZeilen\n"
      "\tTab\\there\tBack\\\\slash \\x and end\\\n"
      "ctx\\t1\tS\tT\n");
  ASSERT_TRUE(parsed.warnings.empty());
  EXPECT_EQ(parsed.tables.plain.at("Two\nlines"), "Zwei\nZeilen");
  EXPECT_EQ(parsed.tables.plain.at("Tab\there"), "Back\\slash \\x and end\\");
  EXPECT_EQ(parsed.tables.contexts.at("ctx\t1").at("S"), "T");
}

// The literal length counts the characters outside the braces: "Couldn't open " has 14 and ": "
// has 2, which makes 16. Three templates tie at 12 and must keep their file order, so a sort that
// is not stable could fail here.
TEST_P(CatalogParser, TemplatesLongestLiteralFirstStable) {
  const ParsedCatalog parsed = parse(
      "@msg\t{name} was removed\tR {name}\n"                    // literal 12
      "@msg\t{name} updated to {version}\tU\n"                  // literal 12
      "@msg\tCouldn't open {name}: {e}\tC\n"                    // literal 16
      "@msg\t{name} is running. Quit it, then try again.\tQ\n"  // literal 37
      "@msg\t{name} installed: {version}\tI\n");                // literal 12
  ASSERT_TRUE(parsed.warnings.empty());
  // The translations serve as short labels for reading off the order of the templates.
  std::vector<std::string> order;
  for (const MsgTemplate& t : parsed.tables.templates) order.push_back(t.translation);
  EXPECT_EQ(order, (std::vector<std::string>{"Q", "C", "R {name}", "U", "I"}));
  EXPECT_EQ(parsed.tables.messages.size(), 5u);
}

// The repeated line must replace the earlier template, not add a second one beside it, so three
// @msg lines leave two templates.
TEST_P(CatalogParser, RepeatedTemplateLaterLineWins) {
  const ParsedCatalog parsed = parse(
      "@msg\t{name} was removed\tfirst {name}\n"
      "@msg\t{x} was added\tadded {x}\n"
      "@msg\t{name} was removed\tsecond {name}\n");
  // An ASSERT, because the next line indexes the vector and would read past its end if there were
  // no warning.
  ASSERT_EQ(parsed.warnings.size(), 1u);
  EXPECT_EQ(parsed.warnings[0], "i18n catalog: line 3: duplicate key @msg {name} was removed");
  ASSERT_EQ(parsed.tables.templates.size(), 2u);
  // " was removed" has 12 literal characters and " was added" has 10.
  EXPECT_EQ(parsed.tables.templates[0].translation, "second {name}");  // longer literal text first
  EXPECT_EQ(parsed.tables.templates[1].translation, "added {x}");
  EXPECT_EQ(parsed.tables.messages.at("{name} was removed"), "second {name}");
}

// Parses both spellings in one test and compares the tables directly. A '\r' left behind would
// show up in the last field, for example as "Öffnen\r". Templates are compared by count and
// translation only.
TEST(CatalogParserLineEnds, CrlfYieldsTheSameTables) {
  const std::string text =
      "# header\n\tOpen\tÖffnen\ncolumn\tApp\tAnwendung\n@plural\t{n} app|{n} apps\t{n} App|{n} Apps\n"
      "@msg\t{name} was removed\t{name} wurde entfernt\n@id\tapp.open\tÖffnen\n";
  const ParsedCatalog lf = parse_catalog_text(text);
  const ParsedCatalog crlf = parse_catalog_text(with_crlf(text));
  EXPECT_TRUE(lf.warnings.empty());
  EXPECT_TRUE(crlf.warnings.empty());
  EXPECT_EQ(lf.tables.plain, crlf.tables.plain);
  EXPECT_EQ(lf.tables.contexts, crlf.tables.contexts);
  EXPECT_EQ(lf.tables.plurals, crlf.tables.plurals);
  EXPECT_EQ(lf.tables.messages, crlf.tables.messages);
  EXPECT_EQ(lf.tables.ids, crlf.tables.ids);
  ASSERT_EQ(crlf.tables.templates.size(), 1u);
  EXPECT_EQ(crlf.tables.templates[0].translation, "{name} wurde entfernt");
  EXPECT_EQ(crlf.tables.plain.at("Open"), "Öffnen");
}

// A language's first lookup logs the parser's warnings as warning records of the catalogs' own
// target, once, and the catalog's good lines still translate.
TEST(CatalogWarnings, GoThroughTheLogOnce) {
  // Must exist before the first lookup, since that is when the warnings are logged.
  testsupport::LogCapture capture;
  // A fresh local record, so no earlier test can have parsed it and used up its one round of
  // warnings.
  LanguageCatalog catalog{
      "xx", "Test", "Test", "\tOpen\tÖffnen\nbroken line\n\tOpen\tAuf\n", 2, plural_rule_english, CjkFontNeed::None};
  EXPECT_EQ(tr_ctx(catalog, "", "Open"), "Auf");
  // Repeats the lookup: if it parsed or logged again, the list below would find four messages
  // instead of two.
  EXPECT_EQ(tr_ctx(catalog, "", "Open"), "Auf");
  const std::vector<std::string> expected = {
      "i18n catalog: line 2: expected 3 tab-separated fields, got 1",
      "i18n catalog: line 3: duplicate key  Open",
  };
  EXPECT_EQ(capture.messages(log_targets::kI18n), expected);
  // The capture can also hold lines of other targets, so only those of the catalog target have
  // their level checked.
  for (const testsupport::LoggedLine& line : capture.lines()) {
    if (line.target == log_targets::kI18n) {
      EXPECT_EQ(line.level, platform::LogLevel::Warn) << line.message;
    }
  }
}

// Lookups against a small catalog of a language that is not in kLanguages.
class Lookup : public ::testing::Test {
 protected:
  // "Installed" stands both with and without a context, while "Open" has only a plain entry, which
  // gives the lookups both cases to tell apart.
  static constexpr std::string_view kText =
      "\tOpen\tÖffnen\n"
      "\tInstalled\tInstalliert\n"
      "filter\tInstalled\tAuf diesem Gerät\n"
      "@plural\t{n} app|{n} apps\t{n} App|{n} Apps\n"
      "@plural\t{n} day ago|{n} days ago\tone {n}|other {n}\n"
      "@plural\t{n} of {n}|{n} of {n}\t{n} von {n}\n";
  // The fixture is built anew for each test, so each starts with an unparsed catalog. The rule can
  // ask for three forms, but the entries above have only two or one.
  LanguageCatalog catalog{"xx", "Test", "Test", kText, 3, plural_rule_czech, CjkFontNeed::None};
};

TEST_F(Lookup, ContextThenPlainThenSource) {
  EXPECT_EQ(tr_ctx(catalog, "filter", "Installed"), "Auf diesem Gerät");
  EXPECT_EQ(tr_ctx(catalog, "column", "Installed"), "Installiert");  // no such context
  EXPECT_EQ(tr_ctx(catalog, "filter", "Open"), "Öffnen");            // context without the source
  EXPECT_EQ(tr_ctx(catalog, "filter", "Close"), "Close");
  // tr_in reports a miss as nullopt, where tr_ctx returns the source, so a caller can tell an
  // untranslated string from a translated one.
  EXPECT_EQ(tr_in(catalog, "Open"), std::optional<std::string_view>("Öffnen"));
  EXPECT_EQ(tr_in(catalog, "Close"), std::nullopt);
}

TEST_F(Lookup, PluralFormsAndFallbacks) {
  // Parses up front, so the checks below don't depend on tr_plural doing it.
  ensure_parsed(catalog);
  // Czech rule: 1 -> 0, 2..4 -> 1, else 2; this entry has two forms, so form 2 takes the last.
  EXPECT_EQ(tr_plural(catalog, 1, "{n} app", "{n} apps"), "1 App");
  EXPECT_EQ(tr_plural(catalog, 3, "{n} app", "{n} apps"), "3 Apps");
  EXPECT_EQ(tr_plural(catalog, 5, "{n} app", "{n} apps"), "5 Apps");
  EXPECT_EQ(tr_plural(catalog, 5, "{n} day ago", "{n} days ago"), "other 5");
  // 2 asks for form 1, but the entry has only form 0, which is used instead. Both {n} in it are
  // replaced.
  EXPECT_EQ(tr_plural(catalog, 2, "{n} of {n}", "{n} of {n}"), "2 von 2");  // one form serves all
  // No entry: English forms whatever the language.
  EXPECT_EQ(tr_plural(catalog, 1, "{n} file", "{n} files"), "1 file");
  EXPECT_EQ(tr_plural(catalog, 0, "{n} file", "{n} files"), "0 files");
  // The largest unsigned 64-bit value: a count that passed through a signed type would print as
  // -1.
  EXPECT_EQ(tr_plural(catalog, 18446744073709551615u, "{n} file", "{n} files"), "18446744073709551615 files");
}

TEST(English, EveryLookupReturnsTheSource) {
  const LanguageCatalog& english = kLanguages[0];
  // tr takes no catalog and reads the current language, so it has to be set here. The other calls
  // name their catalog.
  set_language(english);
  EXPECT_EQ(tr("Install"), "Install");
  EXPECT_EQ(tr_ctx(english, "column", "Installed"), "Installed");
  EXPECT_EQ(tr_plural(english, 1, "{n} app", "{n} apps"), "1 app");
  EXPECT_EQ(tr_plural(english, 0, "{n} app", "{n} apps"), "0 apps");
  EXPECT_EQ(tr_plural(english, 2, "{n} app", "{n} apps"), "2 apps");
  EXPECT_EQ(tr_in(english, "Install"), std::nullopt);
}

TEST(CurrentLanguage, SetLanguageByCode) {
  set_language(kLanguages[3]);
  EXPECT_EQ(current_language().code, "de");
  // The expected text is read from the same catalog, so rewording the German entry doesn't break
  // this test.
  EXPECT_EQ(tr("Cancel"), tr_in(kLanguages[3], "Cancel").value());
  // A record whose code is not in the table selects English.
  LanguageCatalog stranger{"xx", "X", "X", "\tCancel\tNein\n", 2, plural_rule_english, CjkFontNeed::None};
  set_language(stranger);
  EXPECT_EQ(current_language().code, "en");
  EXPECT_EQ(tr("Cancel"), "Cancel");
  // A record with a table code but another identity still finds the table's entry.
  LanguageCatalog twin{"ar", "X", "X", "", 2, plural_rule_english, CjkFontNeed::None};
  set_language(twin);
  // Compares addresses: the code picks the table's entry, and the local record does not become the
  // current language.
  EXPECT_EQ(&current_language(), &kLanguages[11]);
  // Puts English back, so later tests in the same process don't inherit Arabic.
  set_language(kLanguages[0]);
}

}  // namespace
}  // namespace tolvane::ui
