/*
 * Holds the rules for the configured list of repositories, with the built-in one always first.
 * Normalizing rebuilds the list around that entry, then admits user entries with a valid, unused
 * id and an unused address, up to a limit. The built-in id, address and key are set anew each
 * time, so stored settings cannot change them. The id and key tests also serve the document
 * checks.
 */
#include "feed/repository_list.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>

#include "feed/base64.h"
#include "feed/deployment_signing.h"
#include "feed/signature_primitives.h"
#include "model/deployment_addresses.h"
#include "two_language_text.h"

namespace tolvane::feed {

namespace {

// Base64 writes 32 bytes as 11 groups of four characters, padding included, which gives 44.
constexpr std::size_t kEd25519KeyTextBytes = 44;
constexpr std::size_t kEd25519KeyBytes = 32;
constexpr std::size_t kMaxRepositoryIdBytes = 64;

// Indexed by the value of RepositoryStatus.
constexpr std::array<TwoLanguageText, kRepositoryStatusCount> kStatusLabels{{
    {"OK", "محدّث"},
    {"Offline (cached)", "غير متصل (نسخة محفوظة)"},
    {"Signature not valid", "التوقيع غير صالح"},
    {"Expired", "منتهي الصلاحية"},
    {"Not supported by this Tolvane version", "غير مدعوم في هذا الإصدار من Tolvane"},
    {"Offline", "غير متصل"},
    {"Disabled", "معطّل"},
    {"Not found", "غير موجود"},
}};

}  // namespace

std::string_view repository_status_label(RepositoryStatus status, std::string_view language_code) {
  // The labels must stay in the order of the enum. A value beyond the table makes at() throw
  // instead of reading past the end.
  const TwoLanguageText& label = kStatusLabels.at(static_cast<std::size_t>(status));
  // A prefix test, so "ar" and "ar-EG" both choose Arabic; other codes fall back to English.
  return language_code.starts_with("ar") ? label.ar : label.en;
}

std::string builtin_repository_url() {
  std::string url = "https://";
  url += model::kMakerDownloadHost;
  url += "/repo/kesmark.json";
  return url;
}

RepositoryConfig default_repository() {
  RepositoryConfig repository;
  repository.id = std::string(kCoreRepositoryId);
  repository.name = {"Kesmark repository", "مستودع Kesmark"};
  repository.url = builtin_repository_url();
  repository.public_key = std::string(kBuiltinCatalogKeyText);
  repository.enabled = true;
  repository.core = true;
  repository.status = RepositoryStatus::Offline;
  return repository;
}

// Lowercase ASCII letters, digits and hyphens, 1 to 64 bytes: "my-repo-2" passes, "My_Repo" does
// not.
bool is_repository_id(std::string_view id) {
  return !id.empty() && id.size() <= kMaxRepositoryIdBytes && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

void normalize_repositories(std::vector<RepositoryConfig>& repositories) {
  const std::string builtin_url = builtin_repository_url();
  // Both id and address must match, or the stored entry is ignored and the defaults are used.
  const auto stored_builtin = std::find_if(repositories.begin(), repositories.end(), [&](const RepositoryConfig& r) {
    return r.id == kCoreRepositoryId && r.url == builtin_url;
  });
  // A copy, because the loop below still walks the stored list. It carries over fields that are
  // not reset next, such as the name and the status.
  RepositoryConfig builtin = stored_builtin != repositories.end() ? *stored_builtin : default_repository();
  builtin.id = std::string(kCoreRepositoryId);
  builtin.url = builtin_url;
  builtin.public_key = std::string(kBuiltinCatalogKeyText);
  builtin.enabled = true;
  builtin.core = true;

  // Seeded with the built-in id and address, so a user entry cannot repeat either.
  std::unordered_set<std::string> seen_ids{std::string(kCoreRepositoryId)};
  std::unordered_set<std::string> seen_urls{builtin_url};
  std::vector<RepositoryConfig> normalized;
  normalized.reserve(std::min(repositories.size(), kMaxUserRepositories) + 1);
  normalized.push_back(std::move(builtin));
  for (RepositoryConfig& entry : repositories) {
    // Drops the stored built-in entry as well, which is already in the new list.
    if (entry.core || entry.id == kCoreRepositoryId || !is_repository_id(entry.id)) continue;
    // The id is taken even when the address is refused next, so a later entry with it goes too.
    if (!seen_ids.insert(entry.id).second) continue;
    // Addresses are compared as exact text, and the earlier entry wins.
    if (!seen_urls.insert(entry.url).second) continue;
    // The built-in entry takes one place, so a size above the limit means that the limit of user
    // entries has been reached.
    if (normalized.size() > kMaxUserRepositories) continue;
    normalized.push_back(std::move(entry));
  }
  repositories = std::move(normalized);
}

bool is_ed25519_key_text(std::string_view text) {
  if (text.size() != kEd25519KeyTextBytes) return false;
  const std::optional<std::string> key = decode_base64(text);
  // Eleven base64 groups can also decode to 31 or 33 bytes, depending on padding, so the decoded
  // length is tested too.
  return key && key->size() == kEd25519KeyBytes && detail::is_ed25519_point(*key);
}

}  // namespace tolvane::feed
