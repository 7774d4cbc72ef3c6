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

namespace tolvane::feed {

FeedResult<ParsedRepositoryDocument> parse_repository_document(std::string_view, std::optional<std::string_view>,
                                                               const RepositoryConfig&, bool, std::int64_t) {
  return FeedError::Unreadable;
}
std::optional<FeedError> validate_repository_document(const RepositoryDocument&, bool, std::int64_t) {
  return FeedError::Unreadable;
}
bool is_valid_text(std::string_view, std::size_t) { return false; }
bool is_valid_localized(const native::Localized&, std::size_t) { return false; }
bool app_id_has_invalid_char(std::string_view) { return true; }
bool has_icon_extension(std::string_view) { return false; }

}  // namespace tolvane::feed
