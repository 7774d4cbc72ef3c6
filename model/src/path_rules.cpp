/*
 * Accepts relative paths of plain ASCII segments joined by single slashes, up to a fixed length.
 */
#include "model/path_rules.h"

#include <algorithm>

namespace tolvane::model {
namespace {

constexpr std::size_t kMaxRelativePathBytes = 2048;

bool is_path_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_' || c == '/';
}

}  // namespace

bool is_safe_relative_path(std::string_view path) {
  if (path.empty() || path.size() > kMaxRelativePathBytes) return false;
  if (!std::all_of(path.begin(), path.end(), is_path_char)) return false;
  while (true) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    // An empty segment stands for a leading, doubled or trailing slash: "/a", "a//b" and "a/" all
    // fail here, while names such as ".a" pass.
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

}  // namespace tolvane::model
