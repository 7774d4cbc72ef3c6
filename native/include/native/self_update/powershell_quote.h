#pragma once
// Texts placed inside a single-quoted PowerShell literal of a generated command line.

#include <string>
#include <string_view>

namespace tolvane::native {

// Doubles every character PowerShell reads as a single quote inside a single-quoted literal: the
// apostrophe and the typographic quotes U+2018, U+2019, U+201A and U+201B. Everything else,
// "$", "`" and '"' included, is literal there and stays as it is.
std::string escape_powershell_quotes(std::string_view text);

}  // namespace tolvane::native
