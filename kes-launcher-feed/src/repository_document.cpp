#include "feed/repository_document.h"

#include <algorithm>
#include <string>

#include "feed/digest.h"

namespace tolvane::feed {

namespace {

constexpr std::string_view png_signature = "\x89PNG\r\n\x1a\n";

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ascii_lower(std::string_view lower, std::string_view text) {
  return lower.size() == text.size() &&
         std::equal(lower.begin(), lower.end(), text.begin(), [](char l, char t) { return l == ascii_lower(t); });
}

bool ends_with_ascii_lower(std::string_view text, std::string_view lower_suffix) {
  return text.size() >= lower_suffix.size() &&
         equals_ascii_lower(lower_suffix, text.substr(text.size() - lower_suffix.size()));
}

}  // namespace

std::optional<FeedError> verify_icon_bytes(const native::RepositoryIcon& icon, std::string_view bytes) {
  if (bytes.size() > max_icon_size) return FeedError::TooLarge;
  if (bytes.size() != icon.size) return FeedError::SizeMismatch;
  if (!equals_ascii_lower(sha256_hex(bytes), icon.sha256)) return FeedError::IntegrityFailed;
  if (ends_with_ascii_lower(icon.url, ".png") && !bytes.starts_with(png_signature)) return FeedError::InvalidRelease;
  return std::nullopt;
}

}  // namespace tolvane::feed
