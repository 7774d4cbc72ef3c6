#pragma once
// Plural rules: which translated form of a "@plural" catalog entry a count takes.

#include <cstddef>
#include <cstdint>

namespace tolvane::ui {

// Maps a count to the index of its form, in the order the catalog lists the forms.
using PluralRule = std::size_t (*)(std::uint64_t n);

std::size_t plural_rule_english(std::uint64_t n);  // en, de, pt-BR, es, hu: one, other
std::size_t plural_rule_french(std::uint64_t n);   // fr: 0 and 1 are singular
std::size_t plural_rule_russian(std::uint64_t n);  // ru: one, few, many
std::size_t plural_rule_czech(std::uint64_t n);    // cs: one, few (2-4), other
std::size_t plural_rule_polish(std::uint64_t n);   // pl: one, few, many
std::size_t plural_rule_arabic(std::uint64_t n);   // ar: zero, one, two, few, many, other
std::size_t plural_rule_single(std::uint64_t n);   // zh-CN, ja: one form for every count

}  // namespace tolvane::ui
