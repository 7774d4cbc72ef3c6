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

// True for a name of 1 to 200 bytes of valid UTF-8 that does not begin with "." and holds no
// control character (below U+0020 or U+007F to U+009F) and none of " * / : < > ? \ |.
bool is_safe_file_name(std::string_view name);

// The acceptable lines of a whole list, in file order; lines it cannot read are skipped.
std::vector<Sha256Entry> parse_sha256sums(std::string_view text);

// One line: digest, white space, optional "*" marks, name; none when it is not such a line.
std::optional<Sha256Entry> parse_sha256sums_line(std::string_view line);

}  // namespace tolvane::model
