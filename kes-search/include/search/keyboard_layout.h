#pragma once
// Re-reading a text as if it had been typed with the other keyboard layout: the US Latin keys
// and the standard Arabic keyboard.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::search {

// One key of the standard Arabic keyboard: the unshifted US key and the Arabic text it types.
struct ArabicKey {
  char key;
  std::string_view arabic;
};

inline constexpr std::array<ArabicKey, 34> kArabicKeys{{
    {'`', "\u0630"}, {'q', "\u0636"}, {'w', "\u0635"}, {'e', "\u062B"}, {'r', "\u0642"},       {'t', "\u0641"},
    {'y', "\u063A"}, {'u', "\u0639"}, {'i', "\u0647"}, {'o', "\u062E"}, {'p', "\u062D"},       {'[', "\u062C"},
    {']', "\u062F"}, {'a', "\u0634"}, {'s', "\u0633"}, {'d', "\u064A"}, {'f', "\u0628"},       {'g', "\u0644"},
    {'h', "\u0627"}, {'j', "\u062A"}, {'k', "\u0646"}, {'l', "\u0645"}, {';', "\u0643"},       {'\'', "\u0637"},
    {'z', "\u0626"}, {'x', "\u0621"}, {'c', "\u0624"}, {'v', "\u0631"}, {'b', "\u0644\u0627"}, {'n', "\u0649"},
    {'m', "\u0629"}, {',', "\u0648"}, {'.', "\u0632"}, {'/', "\u0638"},
}};

// The Latin keys that type `text` on the Arabic layout (lam followed by an alef form is the one
// key "b"); ignorable characters are dropped, characters of no key are kept.
std::string arabic_layout_to_latin(std::string_view text);

// The Arabic letters that the keys of `text` type on the Arabic layout, after lower-casing;
// characters of no key are kept (lower-cased).
std::string latin_layout_to_arabic(std::string_view text);

// The query as typed on the other keyboard layout, normalised: the Latin keys read as Arabic, then
// the Arabic letters read as Latin keys; `normalised` is the query's own normalised form. Readings
// that are empty or repeat that form or each other are left out.
std::vector<std::string> layout_readings(std::string_view typed, const std::string& normalised);

}  // namespace tolvane::search
