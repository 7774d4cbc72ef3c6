#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
namespace {

TEST(SplitMsgTemplate, PiecesAndNames) {
  auto parts = split_msg_template("{name} updated to {version}");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->pieces, (std::vector<std::string>{"", " updated to ", ""}));
  EXPECT_EQ(parts->names, (std::vector<std::string>{"name", "version"}));

  parts = split_msg_template("Couldn't open {name}: {e}");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->pieces, (std::vector<std::string>{"Couldn't open ", ": ", ""}));

  parts = split_msg_template("a {} b {x{y} c");  // an empty name, and a name holding "{"
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->names, (std::vector<std::string>{"", "x{y"}));
  EXPECT_EQ(parts->pieces, (std::vector<std::string>{"a ", " b ", " c"}));

  EXPECT_TRUE(split_msg_template("{a}"));  // one placeholder, two empty pieces
}

TEST(SplitMsgTemplate, Rejected) {
  for (const char* source : {"{a}{b}", "x {a}{b} y", "Broken {name", "no placeholder", "}{", "{a} {b}{c}"}) {
    EXPECT_FALSE(split_msg_template(source)) << source;
  }
}

TEST(FillPlaceholders, OnePassValuesVerbatim) {
  EXPECT_EQ(fill_placeholders("{n} of {n}", {{"n", "3"}}), "3 of 3");
  EXPECT_EQ(fill_placeholders("{a} and {b}", {{"c", "x"}}), "{a} and {b}");
  EXPECT_EQ(fill_placeholders("{b} before {a}", {{"a", "1"}, {"b", "2"}}), "2 before 1");
  // A value holding a later placeholder is not changed again.
  EXPECT_EQ(fill_placeholders("Couldn't open {name}: {e}", {{"name", "X{e}"}, {"e", "denied"}}),
            "Couldn't open X{e}: denied");
  EXPECT_EQ(fill_placeholders("{e} / {name}", {{"name", "{e}"}, {"e", "{name}"}}), "{name} / {e}");
  EXPECT_EQ(fill_placeholders("{{n}}", {{"n", "7"}}), "{7}");
  EXPECT_EQ(fill_placeholders("{}", {{"", "empty"}}), "empty");
  EXPECT_EQ(fill_placeholders("{n", {{"n", "7"}}), "{n");
  EXPECT_EQ(fill_placeholders("", {{"n", "7"}}), "");
}

// A catalog with the shipped templates, in a language that is not in kLanguages.
class TranslateMessage : public ::testing::Test {
 protected:
  static constexpr std::string_view kText =
      "@msg\tDownload cancelled\tDownload abgebrochen\n"
      "@msg\t{name} updated to {version}\t{name} auf {version} aktualisiert\n"
      "@msg\t{name} updated to {version} (this release publishes no checksum, so only its size was checked)"
      "\t{name} auf {version} aktualisiert (nur Größe geprüft)\n"
      "@msg\tCouldn't open {name}: {e}\t{name} ließ sich nicht öffnen: {e}\n"
      "@msg\t{name} was removed\t{name} wurde entfernt\n"
      "@msg\t{name} installed: {version}\t{version} {version}\n"
      "@msg\t{a} ü {b}\t[{a}|{b}]\n";
  LanguageCatalog catalog{"xx", "Test", "Test", kText, 2, plural_rule_english, CjkFontNeed::None};
};

TEST_F(TranslateMessage, Cases) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Download cancelled", "Download abgebrochen"},
      {"Foo updated to 1.2.3 (this release publishes no checksum, so only its size was checked)",
       "Foo auf 1.2.3 aktualisiert (nur Größe geprüft)"},
      {"Foo updated to 1.2.3", "Foo auf 1.2.3 aktualisiert"},
      {"Couldn't open A: B: C", "A ließ sich nicht öffnen: B: C"},  // the shortest name, the rest for {e}
      {" was removed", " was removed"},                             // an empty value never matches
      {"X was removed", "X wurde entfernt"},
      {"was removed", "was removed"},
      {"App installed: 2.0", "2.0 2.0"},  // a repeated placeholder repeats; a dropped one is dropped
      {"Unknown message", "Unknown message"},
      {"Couldn't open : x", "Couldn't open : x"},
      // A value is at least one whole character, so a multi-byte first character is not split.
      {"ü ü ü", "[ü|ü]"},
      {"a ü b ü c", "[a|b ü c]"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(translate_message(catalog, text), expected) << text;
}

TEST(TrMessage, FollowsTheCurrentLanguage) {
  const LanguageCatalog& german = *language_by_code("de");
  const LanguageCatalog& french = *language_by_code("fr");
  set_language(german);
  const std::string first = tr_message("Foo was removed");
  EXPECT_EQ(first, translate_message(german, "Foo was removed"));
  EXPECT_NE(first, "Foo was removed");
  EXPECT_EQ(tr_message("Foo was removed"), first);
  EXPECT_EQ(tr_message("Bar was removed"), translate_message(german, "Bar was removed"));
  // After a language change the cached German text is not served again.
  set_language(french);
  EXPECT_EQ(tr_message("Bar was removed"), translate_message(french, "Bar was removed"));
  EXPECT_NE(tr_message("Bar was removed"), translate_message(german, "Bar was removed"));
  set_language(kLanguages[0]);
  EXPECT_EQ(tr_message("Bar was removed"), "Bar was removed");
}

}  // namespace
}  // namespace tolvane::ui
