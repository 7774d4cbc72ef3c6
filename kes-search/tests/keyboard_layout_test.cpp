#include "search/keyboard_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tolvane::search {
namespace {

struct Case {
  std::string input;
  std::string expected;
};

TEST(ArabicKeys, EveryKeyIsDistinctAndEveryTextOneLetterButB) {
  std::set<char> keys;
  for (const ArabicKey& row : kArabicKeys) {
    EXPECT_TRUE(keys.insert(row.key).second) << row.key;
    // Arabic letters are two bytes in UTF-8.
    EXPECT_EQ(row.arabic.size(), row.key == 'b' ? 4u : 2u) << row.key;
  }
  EXPECT_EQ(kArabicKeys.front().key, '`');
  EXPECT_EQ(kArabicKeys.back().key, '/');
}

TEST(ArabicLayoutToLatin, ReadsTheKeysThatTypeTheText) {
  const std::vector<Case> cases = {
      {"سلام", "sbl"},  // lam and alef are the one key b
      {"لأ", "b"},
      {"لإ", "b"},
      {"لآ", "b"},
      {"ل", "g"},
      {"لب", "gf"},
      {"كِتَاب", ";jhf"},   // marks dropped
      {"ل\u064Eا", "b"},  // a mark between lam and alef does not separate them
      {"abc", "abc"},
      {"\uFEFB", "\uFEFB"},  // presentation form kept
      {"أ", "أ"},            // hamza on alef alone has no key
      {"ذضصثقفغعهخحجد", "`qwertyuiop[]"},
      {"ة ى ؤ ئ ء", "m n c z x"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(arabic_layout_to_latin(c.input), c.expected) << "input: " << c.input;
  }
}

TEST(LatinLayoutToArabic, TypesTheKeysOnTheArabicLayout) {
  const std::vector<Case> cases = {
      {"Hello", "اثممخ"},   {"b", "لا"}, {"B", "لا"}, {"sbl", "سلام"}, {";jhf", "كتاب"},
      {"1", "1"},           {"é", "é"},  {"É", "é"},  {"a b", "ش لا"}, {"\u212A", "ن"},  // KELVIN SIGN lower-cases to k
      {"\u200C", "\u200C"},                                                              // not removed here
  };
  for (const Case& c : cases) {
    EXPECT_EQ(latin_layout_to_arabic(c.input), c.expected) << "input: " << c.input;
  }
}

TEST(KeyboardLayouts, RoundTripGivesBackTableLetters) {
  for (const std::string text : {"سلام", "كتاب", "مرحبا بكم", "ذضصثقفغعهخحجدشسيبلاتنمكطئءؤرىةوزظ"}) {
    EXPECT_EQ(latin_layout_to_arabic(arabic_layout_to_latin(text)), text) << text;
  }
}

}  // namespace
}  // namespace tolvane::search
