/*
 * Checks the plural rules, which map a count to the index of a plural form. A table pairs named
 * rules with counts at the edges of their ranges, and two further tests cover the largest 64-bit
 * count and the bound that a language's number of forms puts on the index. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/i18n/plural.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
namespace {

struct RuleCase {
  const char* rule_name;
  PluralRule rule;
  std::vector<std::pair<std::uint64_t, std::size_t>> counts;  // count -> form
};

TEST(PluralRules, BoundaryCounts) {
  const std::vector<RuleCase> cases = {
      {"english", plural_rule_english, {{0, 1}, {1, 0}, {2, 1}, {11, 1}, {21, 1}}},
      {"french", plural_rule_french, {{0, 0}, {1, 0}, {2, 1}, {21, 1}, {100, 1}}},
      {"russian",
       plural_rule_russian,
       {{1, 0},
        {21, 0},
        {101, 0},
        {2, 1},
        {3, 1},
        {4, 1},
        {22, 1},
        {0, 2},
        {5, 2},
        {11, 2},
        {12, 2},
        {14, 2},
        {111, 2},
        {112, 2},
        {1011, 2},
        {1021, 0}}},
      {"czech", plural_rule_czech, {{0, 2}, {1, 0}, {2, 1}, {4, 1}, {5, 2}, {22, 2}, {101, 2}}},
      {"polish",
       plural_rule_polish,
       {{1, 0},
        {2, 1},
        {3, 1},
        {4, 1},
        {22, 1},
        {104, 1},
        {0, 2},
        {5, 2},
        {12, 2},
        {13, 2},
        {14, 2},
        {112, 2},
        {21, 2},
        {101, 2}}},
      {"arabic",
       plural_rule_arabic,
       {{0, 0},
        {1, 1},
        {2, 2},
        {3, 3},
        {10, 3},
        {11, 4},
        {99, 4},
        {100, 5},
        {101, 5},
        {102, 5},
        {103, 3},
        {111, 4},
        {200, 5},
        {1000, 5}}},
      {"single", plural_rule_single, {{0, 0}, {1, 0}, {2, 0}, {1000000, 0}}},
  };
  for (const RuleCase& c : cases) {
    for (auto [n, form] : c.counts) EXPECT_EQ(c.rule(n), form) << c.rule_name << " n=" << n;
  }
}

TEST(PluralRules, LargestCountStaysInRange) {
  // The last digits decide: 5 modulo 10 and 15 modulo 100. Russian and Polish answer form 2 for
  // that, Arabic form 4, as for 11 and 99 above.
  const std::uint64_t n = UINT64_MAX;  // ends in ...615
  EXPECT_EQ(plural_rule_russian(n), 2u);
  EXPECT_EQ(plural_rule_arabic(n), 4u);
  EXPECT_EQ(plural_rule_polish(n), 2u);
}

TEST(PluralRules, EveryLanguageRuleStaysWithinItsForms) {
  for (const LanguageCatalog& language : kLanguages) {
    // The index counts from zero, so it must stay below plural_forms. Counts up to 249 run through
    // the endings 00 to 99 twice, with and without a hundreds digit.
    for (std::uint64_t n = 0; n < 250; ++n) {
      EXPECT_LT(language.plural_rule(n), language.plural_forms) << language.code << " n=" << n;
    }
  }
}

}  // namespace
}  // namespace tolvane::ui
