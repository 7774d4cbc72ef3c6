#pragma once
// Splitting mixed Arabic and Latin text into runs of one direction and ordering the runs for
// display: a reduced form of the Unicode bidirectional algorithm with two embedding levels.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::bidi {

enum class BidiClass : std::uint8_t { Rtl = 0, Ltr = 1, Neutral = 2 };

// A stretch of text of one resolved direction, in logical order.
struct DirectionalRun {
  std::string text;
  bool rtl = false;       // resolved direction is right to left
  bool is_space = false;  // the run is one U+0020 space
};

// U+0600-06FF, U+0750-077F, U+08A0-08FF, U+FB50-FDFF, U+FE70-FEFF.
bool in_arabic_ranges(char32_t c);

// Digits (also Arabic-Indic) are Ltr; the rest of the Arabic ranges is Rtl, except the Arabic
// decimal and thousands separators; letters of every other script are Ltr; the rest Neutral.
// (In a text, a number terminator such as "%" touching a digit 0-9 or U+06F0-06F9 is Ltr too.)
BidiClass bidi_class(char32_t c);

// The direction a text of its own (a release note, a name from outside) reads in: right to left
// when its first letter is in the Arabic ranges, left to right when it is another letter;
// `fallback` when it has no letter (digits and signs do not count).
bool first_strong_rtl(std::string_view text, bool fallback);

// Runs in logical order; `base_rtl` is the paragraph direction. Every U+0020 is a run of its own.
// Ill-formed UTF-8 bytes are kept in their run and count as neutral.
std::vector<DirectionalRun> split_directional_runs(std::string_view text, bool base_rtl);

// Indices of `runs` in visual (left-to-right) order.
std::vector<std::size_t> reorder_by_levels(const std::vector<DirectionalRun>& runs, bool base_rtl);

// The runs of `text` concatenated in visual order, each run's text unchanged.
std::string visual_order(std::string_view text, bool base_rtl);

}  // namespace tolvane::bidi
