#include "search/normalize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane::search {
namespace {

struct Case {
  std::string input;
  std::string expected;
};

TEST(NormalizeText, FoldsCasePunctuationArabicFormsAndDigits) {
  const std::vector<Case> cases = {
      {"", ""},
      {"  Hello,  World! ", "hello world"},
      {"Photo-Editor", "photo editor"},
      {"A+B", "a b"},
      {"Straße", "strasse"},
      {"GROẞ", "gross"},
      {"إدارة", "اداره"},              // alef with hamza below, teh marbuta
      {"آخر أول ٱسم", "اخر اول اسم"},  // madda, hamza above, wasla
      {"مستشفى", "مستشفي"},            // alef maksura
      {"٢٠٢٤", "2024"},
      {"۱۲", "12"},
      {"كِتَاب", "كتاب"},                // kasra and fatha
      {"كـتـاب", "كتاب"},              // tatweel
      {"a\u200Cb", "ab"},              // zero width non-joiner
      {"a\u200Db\u200Bc", "abc"},      // joiner and zero width space
      {"\u202Bمرحبا\u202C", "مرحبا"},  // embedding and pop around a word
      {"\uFEFFabc", "abc"},
      {"ؤ", "ؤ"},
      {"ئ", "ئ"},
      {"İ", "i\u0307"},  // the whole lower-case mapping
      {"ÉCOLE", "école"},
      {"ΣΟΦΙΑ", "σοφια"},
      {"Ⅻ ½ x²", "ⅻ ½ x²"},  // Nl and No count as alphanumeric
      {"!!! ... ---", ""},
      {"tab\tand\u00A0nbsp", "tab and nbsp"},
      {"Rotate 180°", "rotate 180"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalize_text(c.input), c.expected) << "input: " << c.input;
  }
}

TEST(NormalizeText, MarksThatAreNotIgnorableSeparateWords) {
  // U+06DD (end of ayah) and U+06E9 (place of sajdah) are symbols, not marks to drop.
  EXPECT_EQ(normalize_text("اب\u06DDجد"), "اب جد");
  EXPECT_EQ(normalize_text("اب\u06E9جد"), "اب جد");
}

TEST(NormalizeText, CanonicallyEquivalentSpellingsFoldAlike) {
  // A decomposed accent composes onto its letter instead of splitting the word.
  EXPECT_EQ(normalize_text("Cafe\u0301s"), normalize_text("Cafés"));
  EXPECT_EQ(normalize_text("Cafe\u0301s"), "cafés");
  // Alef followed by a combining madda is alef with madda, which folds to alef.
  EXPECT_EQ(normalize_text("\u0627\u0653خر"), "اخر");
}

TEST(NormalizeText, IllFormedUtf8ReadsAsASeparator) {
  EXPECT_EQ(normalize_text("ab\xFF"
                           "cd"),
            "ab cd");
  EXPECT_EQ(normalize_text("\xE2\x82"), "");
  EXPECT_EQ(normalize_text("x\xC3"), "x");
}

TEST(IsIgnorable, RangeBoundsAreIncludedAndNeighboursExcluded) {
  for (const char32_t c : std::vector<char32_t>{0x0610, 0x061A, 0x061C, 0x0640, 0x064B, 0x065F, 0x0670, 0x06D6,
                                                0x06DC, 0x06DF, 0x06E4, 0x06E7, 0x06E8, 0x06EA, 0x06ED, 0x08D3,
                                                0x08FF, 0x200B, 0x200F, 0x202A, 0x202E, 0x2066, 0x2069, 0xFEFF}) {
    EXPECT_TRUE(is_ignorable(c)) << std::hex << static_cast<unsigned>(c);
  }
  for (const char32_t c : std::vector<char32_t>{0x060F, 0x061B, 0x061D, 0x063F, 0x0641, 0x064A, 0x0660, 0x066F, 0x0671,
                                                0x06D5, 0x06DD, 0x06DE, 0x06E5, 0x06E6, 0x06E9, 0x06EE, 0x08D2, 0x200A,
                                                0x2010, 0x2029, 0x202F, 0x2065, 0x206A, 0xFEFE, U'a',   U' '}) {
    EXPECT_FALSE(is_ignorable(c)) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(NextSignificantChar, PassesOverIgnorableCharacters) {
  const std::string text = "\u064Eك\u0640\u200Dت";
  std::size_t pos = 0;
  EXPECT_EQ(next_significant_char(text, pos), U'\u0643');
  EXPECT_EQ(next_significant_char(text, pos), U'\u062A');
  EXPECT_EQ(next_significant_char(text, pos), std::nullopt);
  EXPECT_EQ(pos, text.size());
}

}  // namespace
}  // namespace tolvane::search
