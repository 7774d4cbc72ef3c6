/*
 * Maps a count to the index of the plural form a language uses, starting at 0. The functions keep
 * no state; the language table stores one per language, and tr_plural uses the result to index a
 * catalog entry's forms.
 */
#include "ui/i18n/plural.h"

namespace tolvane::ui {

std::size_t plural_rule_english(std::uint64_t n) { return n == 1 ? 0 : 1; }

std::size_t plural_rule_french(std::uint64_t n) { return n <= 1 ? 0 : 1; }

std::size_t plural_rule_russian(std::uint64_t n) {
  const std::uint64_t tens = n % 100;
  const std::uint64_t ones = n % 10;
  // 11 to 14 (and 111 to 114 ...) end in 1 to 4 but take the "many" form.
  if (tens >= 11 && tens <= 14) return 2;
  if (ones == 1) return 0;
  if (ones >= 2 && ones <= 4) return 1;
  return 2;
}

std::size_t plural_rule_czech(std::uint64_t n) {
  if (n == 1) return 0;
  if (n >= 2 && n <= 4) return 1;
  return 2;
}

// 22 takes form 1, while 12 and 21 take form 2: unlike in Russian, only 1 itself is singular.
std::size_t plural_rule_polish(std::uint64_t n) {
  if (n == 1) return 0;
  const std::uint64_t tens = n % 100;
  const std::uint64_t ones = n % 10;
  if (ones >= 2 && ones <= 4 && !(tens >= 12 && tens <= 14)) return 1;
  return 2;
}

std::size_t plural_rule_arabic(std::uint64_t n) {
  // 0, 1 and 2 are their own form numbers; beyond them the last two digits decide, so 103 gives 3
  // and 111 gives 4.
  if (n <= 2) return static_cast<std::size_t>(n);
  const std::uint64_t tens = n % 100;
  if (tens >= 3 && tens <= 10) return 3;
  if (tens >= 11) return 4;
  return 5;  // 100, 101, 102, 200 ...
}

std::size_t plural_rule_single(std::uint64_t) { return 0; }

}  // namespace tolvane::ui
