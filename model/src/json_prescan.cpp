#include "json_prescan.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace tolvane::model::json_detail {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The end of the number that starts at `begin` by the JSON grammar, or `begin` when none does.
std::size_t number_end(std::string_view text, std::size_t begin) {
  std::size_t i = begin;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    return i > start;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (i < text.size() && text[i] == '0') {
    ++i;
  } else if (!digits()) {
    return begin;
  }
  if (i + 1 < text.size() && text[i] == '.' && is_digit(text[i + 1])) {
    ++i;
    digits();
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t exponent = i + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < text.size() && is_digit(text[exponent])) {
      i = exponent;
      digits();
    }
  }
  return i;
}

}  // namespace

// The decimal magnitude first (exact and cheap), and only near the limit the same conversion the
// parser makes.
bool beyond_double(std::string_view number) {
  std::size_t i = number.front() == '-' ? 1 : 0;
  std::int64_t magnitude = 0;  // the power of ten of the first significant digit
  bool significant = false;
  std::int64_t integer_digits = 0;
  for (; i < number.size() && is_digit(number[i]); ++i) {
    if (significant) {
      ++integer_digits;
    } else if (number[i] != '0') {
      significant = true;
    }
  }
  magnitude = integer_digits;
  if (i < number.size() && number[i] == '.') {
    for (++i; i < number.size() && is_digit(number[i]); ++i) {
      if (significant) continue;
      --magnitude;
      if (number[i] != '0') significant = true;
    }
  }
  if (!significant) return false;  // zero, however written
  std::int64_t exponent = 0;
  if (i < number.size()) {
    ++i;  // 'e' or 'E'
    const bool negative = number[i] == '-';
    if (number[i] == '+' || number[i] == '-') ++i;
    // Far beyond any double's exponent either way; no need to read further.
    for (; i < number.size() && exponent < 1'000'000'000; ++i) exponent = exponent * 10 + (number[i] - '0');
    if (negative) exponent = -exponent;
  }
  magnitude += exponent;
  if (magnitude < 308) return false;
  if (magnitude > 308) return true;
  // The parser converts with strtod, the decimal point written as the C locale has it.
  std::string copy(number);
  if (const char* point = std::localeconv()->decimal_point; point != nullptr && point[0] != '\0' && point[0] != '.') {
    for (char& c : copy) {
      if (c == '.') c = point[0];
    }
  }
  return std::isinf(std::strtod(copy.c_str(), nullptr));
}

Prescan prescan(std::string_view text) {
  Prescan found;
  std::size_t numbers = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\0') {
      found.nul = i;
      return found;
    }
    if (in_string) {
      if (c == '"') {
        in_string = false;
      } else if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\0') {
        ++i;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '-' || is_digit(c)) {
      const std::size_t end = number_end(text, i);
      if (end == i) continue;
      const std::string_view number = text.substr(i, end - i);
      if (beyond_double(number)) found.huge.push_back({i, number.size(), numbers});
      ++numbers;
      i = end - 1;
    }
  }
  return found;
}

// The shortest huge number has five bytes, room for "0." and a digit.
std::string with_finite_numbers(std::string_view text, const std::vector<HugeNumber>& huge) {
  std::string copy(text);
  for (const HugeNumber& number : huge) {
    copy.replace(number.offset, number.length, "0." + std::string(number.length - 2, '0'));
  }
  return copy;
}

std::string position_text(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace tolvane::model::json_detail
