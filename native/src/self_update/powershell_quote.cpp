/*
 * Doubles each single quote so that text can stand inside a single-quoted PowerShell string.
 * PowerShell treats the four typographic quotes as delimiters too, so each is doubled as its full
 * three-byte sequence, and O'Neil becomes O''Neil. Other bytes pass through unchanged.
 */
#include "native/self_update/powershell_quote.h"

#include <array>

namespace tolvane::native {

std::string escape_powershell_quotes(std::string_view text) {
  // U+2018..U+201B are E2 80 98..9B in UTF-8.
  static constexpr std::array<std::string_view, 4> kTypographic{"\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x9A",
                                                                "\xE2\x80\x9B"};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\'') {
      out += "''";
      ++i;
      continue;
    }
    bool doubled = false;
    for (const std::string_view quote : kTypographic) {
      if (text.substr(i, quote.size()) == quote) {
        out += quote;
        out += quote;
        i += quote.size();
        doubled = true;
        break;
      }
    }
    if (!doubled) out += text[i++];
  }
  return out;
}

}  // namespace tolvane::native
