/*
 * Tests how a language is chosen from the kLanguages table. Locale tags are matched loosely by
 * locale_tag_match, while language_by_code accepts only a whole code. resolve_locale builds on tag
 * matching: it tries a forced, colon-separated list first, then the tags the system callback
 * returns, and ends at English. The last test runs the real system lookup and checks only what
 * holds on any machine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/i18n/language.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
namespace {

// Turns a null result into "none", so a failed match can be compared and printed like any code.
std::string code_of(const LanguageCatalog* language) { return language ? std::string(language->code) : "none"; }

// Subtags count whole, so "english" does not match "en". For Chinese the script outranks the
// region: "zh-Hans-HK" is served and "zh-Hant-CN" is not.
TEST(LocaleTagMatch, UsualSpellings) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      // Chinese: only Simplified is served.
      {"zh", "zh-CN"},
      {"zh-CN", "zh-CN"},
      {"zh_CN.UTF-8", "zh-CN"},
      {"zh-SG", "zh-CN"},
      {"zh-Hans", "zh-CN"},
      {"zh-Hans-HK", "zh-CN"},
      {"zh-Hans-CN", "zh-CN"},
      {"zh-TW", "none"},
      {"zh-HK", "none"},
      {"zh-MO", "none"},
      {"zh-Hant", "none"},
      {"zh-Hant-TW", "none"},
      {"zh-Hant-CN", "none"},
      {"zh-Latn", "none"},
      // Portuguese: Brazil for every region.
      {"pt_PT", "pt-BR"},
      {"pt", "pt-BR"},
      {"pt-BR", "pt-BR"},
      {"PT_br.utf8", "pt-BR"},
      // The C locale is English.
      {"C", "en"},
      {"C.UTF-8", "en"},
      {"POSIX", "en"},
      {"c", "en"},
      // Prefixes, suffixes, case, separators.
      {"de_DE.UTF-8", "de"},
      {"de-DE", "de"},
      {"DE", "de"},
      {"en-US", "en"},
      {"en_GB@euro", "en"},
      {"es-419", "es"},
      {"ja_JP", "ja"},
      {"ar_EG.UTF-8", "ar"},
      {"ru-RU", "ru"},
      {"cs_CZ", "cs"},
      {"hu-HU", "hu"},
      {"pl_PL.ISO-8859-2", "pl"},
      {"fr_CA", "fr"},
      // Private-use and other long tags fall back to their shortest prefix.
      {"de-DE-x-private", "de"},
      {"fr-Latn-FR-u-ca-gregory", "fr"},
      // Nothing to match.
      {"sr_RS@latin", "none"},
      {"xx", "none"},
      {"", "none"},
      {"--__", "none"},
      {".UTF-8", "none"},
      {"@latin", "none"},
      {"english", "none"},
  };
  for (auto [tag, expected] : cases) EXPECT_EQ(code_of(locale_tag_match(tag)), expected) << "tag " << tag;
}

// Nothing is shortened here, unlike in tag matching: "en-US" finds no entry, though
// locale_tag_match gives "en" for it.
TEST(LanguageByCode, WholeCodeIgnoringAsciiCase) {
  EXPECT_EQ(code_of(language_by_code("ZH-cn")), "zh-CN");
  EXPECT_EQ(code_of(language_by_code("PT-br")), "pt-BR");
  EXPECT_EQ(code_of(language_by_code("ar")), "ar");
  EXPECT_EQ(code_of(language_by_code("en-US")), "none");
  EXPECT_EQ(code_of(language_by_code("z")), "none");
  EXPECT_EQ(code_of(language_by_code("")), "none");
}

// Other tests pick languages by index, such as 3 for "de" and 11 for "ar", so a change of order
// here has to be carried over to them.
TEST(Languages, TableOrderAndCodes) {
  const std::vector<std::string> codes = {"en", "ru", "zh-CN", "de", "fr", "pt-BR", "es", "cs", "pl", "hu", "ja", "ar"};
  ASSERT_EQ(kLanguages.size(), codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(kLanguages[i].code, codes[i]);
  EXPECT_TRUE(kLanguages[0].catalog_text.empty());
  for (std::size_t i = 1; i < codes.size(); ++i) EXPECT_FALSE(kLanguages[i].catalog_text.empty()) << codes[i];
  EXPECT_EQ(kLanguages[2].cjk_fonts, CjkFontNeed::Chinese);
  EXPECT_EQ(kLanguages[10].cjk_fonts, CjkFontNeed::Japanese);
  EXPECT_EQ(kLanguages[11].cjk_fonts, CjkFontNeed::None);
}

// Stands in for the system's locale query and counts how often it is asked.
struct SystemList {
  std::vector<std::string> tags;
  int asked = 0;
  std::vector<std::string> operator()() {
    ++asked;
    return tags;
  }
};

TEST(ResolveLocale, ForcedTagsComeFirstInOrder) {
  SystemList system{{"de-DE"}};
  // Captures by reference, so the count and later changes to the tags are seen through the same
  // object. A copy would leave asked at 0.
  auto ask = [&] { return system(); };
  // "xx" matches nothing, "fr_FR.UTF-8" gives "fr", and "de" is never reached.
  EXPECT_EQ(resolve_locale("xx:fr_FR.UTF-8:de", ask).code, "fr");
  EXPECT_EQ(system.asked, 0);  // the system is not asked when a forced tag matches
  EXPECT_EQ(resolve_locale("ja::ru", ask).code, "ja");
  EXPECT_EQ(resolve_locale(":ru", ask).code, "ru");  // an empty first piece is passed over
}

TEST(ResolveLocale, FallsBackToTheSystemThenEnglish) {
  SystemList system{{"zh-Hant-TW", "en-US", "de-DE"}};
  auto ask = [&] { return system(); };
  // "zh-Hant-TW" is passed over because Traditional Chinese is not served, and "en-US" comes
  // before "de-DE".
  EXPECT_EQ(resolve_locale("", ask).code, "en");  // empty variable: the system decides, and en-US matches
  EXPECT_EQ(system.asked, 1);
  EXPECT_EQ(resolve_locale(std::nullopt, ask).code, "en");
  system.tags = {"sr_RS@latin", "pl-PL"};
  EXPECT_EQ(resolve_locale("xx:yy", ask).code, "pl");
  system.tags = {};
  EXPECT_EQ(resolve_locale("xx", ask).code, "en");
  // A list with tags but no match ends at English, just as the empty list above does.
  system.tags = {"tlh", "zh-TW"};
  EXPECT_EQ(resolve_locale(std::nullopt, ask).code, "en");
}

// The language depends on the machine, so the test asks only for the same object on both calls and
// for a code that the table knows.
TEST(SystemLanguage, DecidedOnceAndStable) {
  spawn_locale_probe();
  const LanguageCatalog& first = system_language();
  EXPECT_EQ(&system_language(), &first);
  EXPECT_NE(language_by_code(first.code), nullptr);
}

}  // namespace
}  // namespace tolvane::ui
