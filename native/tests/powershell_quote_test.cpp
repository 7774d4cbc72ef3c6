#include "native/self_update/powershell_quote.h"

#include <gtest/gtest.h>

namespace tolvane::native {
namespace {

TEST(EscapePowerShellQuotes, DoublesEveryKindOfSingleQuoteAndNothingElse) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"C:\\Program Files\\Tolvane\\tolvane.exe", "C:\\Program Files\\Tolvane\\tolvane.exe"},
      {"$env:TEMP `n \"quoted\"", "$env:TEMP `n \"quoted\""},
      {"C:\\Users\\O'Brien\\setup.msi", "C:\\Users\\O''Brien\\setup.msi"},
      {"a''b", "a''''b"},
      {"C:\\Users\\O\u2019Brien", "C:\\Users\\O\u2019\u2019Brien"},
      {"\u2018\u201A\u201B", "\u2018\u2018\u201A\u201A\u201B\u201B"},
      {"\u201C\u201D", "\u201C\u201D"},  // double typographic quotes end nothing
      {"caf\u00E9 \u65E5\u672C", "caf\u00E9 \u65E5\u672C"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(escape_powershell_quotes(text), expected) << text;
}

}  // namespace
}  // namespace tolvane::native
