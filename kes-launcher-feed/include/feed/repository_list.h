#pragma once
// The user's list of signed repositories: the stored record of one repository, its state with
// its labels in English and Arabic, the built-in core repository, and the rules that turn
// whatever was stored into a sound list. Pure functions; the list itself lives in the settings.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/feed_address.h"  // validate_repository_url, the check of every repository address
#include "model/catalog.h"

namespace tolvane::feed {

// The built-in repository's id.
inline constexpr std::string_view kCoreRepositoryId = "kesmark";

// How many user repositories may follow the built-in one.
inline constexpr std::size_t kMaxUserRepositories = 15;

// The state of a repository after its last refresh. The variant names are what the settings file
// stores; a new state takes the next value, so that the stored names keep their meaning.
enum class RepositoryStatus : std::uint8_t {
  Ok = 0,
  OfflineCached = 1,
  SignatureInvalid = 2,
  Expired = 3,
  Unsupported = 4,  // the document's format is newer than this version reads
  Offline = 5,
  Disabled = 6,
  NotFound = 7,  // the document's address answered that there is no such document
};

inline constexpr int kRepositoryStatusCount = 8;

// One stored repository; the field names are the record's names in the settings file.
struct RepositoryConfig {
  std::string id;  // 1 to 64 bytes of a-z, 0-9 and "-"
  model::Localized name;
  std::string url;         // address of the signed repository document
  std::string public_key;  // base64: 44 characters (Ed25519) for user repositories, 88 (P-256) for the core one
  bool enabled = true;
  bool core = false;  // true only for the built-in repository
  std::uint64_t product_count = 0;
  std::optional<std::int64_t> last_refresh;  // Unix seconds; none before the first refresh
  RepositoryStatus status = RepositoryStatus::Offline;
  std::vector<std::string> conflicts;  // "{product id} ({owning repository id})" of the last merge

  friend bool operator==(const RepositoryConfig&, const RepositoryConfig&) = default;
};

// The Arabic label when the language code is at least two bytes long and begins with "ar", else
// the English one.
std::string_view repository_status_label(RepositoryStatus status, std::string_view language_code);

// The address of the built-in repository's document: https on the maker's download host.
std::string builtin_repository_url();

// The built-in repository as a fresh record: enabled, core, status Offline, nothing refreshed.
RepositoryConfig default_repository();

// Rewrites a stored list into a sound one: the built-in repository first (keeping only the stored
// name, counts, time, status and conflicts of a stored entry with the built-in address), then at
// most 15 user entries in stored order with distinct well-formed ids and distinct addresses;
// everything else is dropped. Never fails.
void normalize_repositories(std::vector<RepositoryConfig>& repositories);

// True for 1 to 64 bytes of a-z, 0-9 and "-": the form of repository and product ids.
bool is_repository_id(std::string_view id);

// True for an acceptable user key: 44 characters of canonical standard base64 that decode to 32
// bytes forming a point of the Ed25519 curve.
bool is_ed25519_key_text(std::string_view text);

}  // namespace tolvane::feed
