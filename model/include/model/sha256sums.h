#pragma once
// Checksum lists in the layout of sha256sum ("SHA256SUMS.txt") and the rule for file names that
// may be used in the downloads folder.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::model {

// One accepted line of a checksum list.
struct Sha256Entry {
  std::string digest;  // 64 lower-case hexadecimal digits
  std::string name;    // accepted by is_safe_file_name

  friend bool operator==(const Sha256Entry&, const Sha256Entry&) = default;
};

// True for a name of 1 to 200 bytes of valid UTF-8 that does not begin with "." nor end with "." or
// a space, holds no control character (below U+0020 or U+007F to U+009F), no bidi control (U+061C,
// U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) and none of " * / : < > ? \ |, and is not a
// Windows device name (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9, "COM¹" and the like) with or
// without an extension, in any case.
bool is_safe_file_name(std::string_view name);

// The acceptable lines of a whole list, in file order; lines it cannot read are skipped.
std::vector<Sha256Entry> parse_sha256sums(std::string_view text);

// One line: digest, white space, optional "*" marks, name; none when it is not such a line.
std::optional<Sha256Entry> parse_sha256sums_line(std::string_view line);

}  // namespace tolvane::model
