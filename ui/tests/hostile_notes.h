#pragma once
// Release notes as a repository owner could write them to harm everyone who opens the app: one
// line too long for a draw list's 16-bit indices, thousands of bidi overrides, floods of combining
// marks (under one letter, mixed under many, and bare at the start of the text) and ten thousand
// short lines. Shared by the frame and window tests and the notes benchmark. Header only, so that
// a benchmark needs no test library.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::ui::testing {

// The cap the notes arrive under.
constexpr std::size_t kNotesCap = 64 * 1024;

struct HostileNotes {
  std::string name;
  std::string notes;
};

inline std::string repeated(std::string_view piece, std::size_t times) {
  std::string result;
  result.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) result.append(piece);
  return result;
}

// Whether the text is a flood of combining marks, which paint their thousands of stacked images
// where their base letter stands.
inline bool combining_flood(const HostileNotes& hostile) { return hostile.name.find("marks") != std::string::npos; }

inline std::vector<HostileNotes> hostile_notes() {
  std::string short_lines;
  for (int i = 0; i < 10000; ++i) short_lines.append("- ").append(std::to_string(i % 1000)).append("\n");
  // Acute, diaeresis, dot below, tilde below and the Devanagari sign virama: marks of different
  // classes, so that shaping reorders them.
  const std::string mixed_marks = "\xCC\x81\xCC\x88\xCC\xA3\xCC\xB0\xE0\xA5\x8D";
  return {
      {"one line of 16,400 letters", std::string(16400, 'x')},
      // Right-to-left and left-to-right overrides, each around a few letters.
      {"3,000 bidi overrides", repeated("\xE2\x80\xAE"
                                        "ab\xE2\x80\xAD"
                                        "cd",
                                        3000)},
      // A combining acute accent under one letter.
      {"one letter with 32,767 marks", std::string("a").append(repeated("\xCC\x81", 32767))},
      // Words whose letters each carry a stack of mixed marks.
      {"a mixed flood of marks",
       repeated(std::string("a").append(repeated(mixed_marks, 8)).append("b").append(mixed_marks).append(" "), 600)},
      // Marks with no letter before them, then a word.
      {"30,000 bare marks before a word", repeated("\xCC\x81", 30000).append(" release")},
      {"10,000 short lines", short_lines},
  };
}

}  // namespace tolvane::ui::testing
