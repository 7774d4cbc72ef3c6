/*
 * Splits a licence text into paragraphs at blank lines and lone "." lines, joining the lines
 * between them with single spaces.
 */
#include <algorithm>

#include "ui/kes_about/licence_notices.h"

namespace tolvane::ui {

std::vector<std::string> licence_paragraphs(std::string_view text) {
  std::vector<std::string> paragraphs;
  std::string current;
  std::size_t start = 0;
  while (start < text.size()) {
    // With no newline left, find gives npos, which min cuts to the text's size, so start passes
    // the end.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t first = line.find_first_not_of(" \t");
    line = first == std::string_view::npos ? std::string_view() : line.substr(first);
    if (line.empty() || line == ".") {
      if (!current.empty()) paragraphs.push_back(std::move(current));
      current.clear();
      continue;
    }
    if (!current.empty()) current += ' ';
    current += line;
  }
  if (!current.empty()) paragraphs.push_back(std::move(current));
  return paragraphs;
}

}  // namespace tolvane::ui
