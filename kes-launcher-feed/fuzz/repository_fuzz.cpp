// Feeds arbitrary bytes to the repository document reader and the Pendry catalog readers, and
// checks what each promises about any result it accepts.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "feed/pendry_catalog.h"
#include "feed/repository_document.h"
#include "feed/repository_list.h"

namespace {

using namespace tolvane::feed;
using tolvane::Result;

// A fixed clock instead of the system time, so an input that traps once traps again when it is
// replayed.
constexpr std::int64_t kNow = 1'700'003'600;

// A catalog that offers one Windows installer of 2.1.0, for index inputs.
constexpr std::string_view kCatalog =
    R"({"schema":1,"entries":[{"product":"ostrel","platform":"windows-x86_64","version":"2.1.0","kind":"exe",)"
    R"("url":"https://download.pendry.org/ostrel/Ostrel-Setup.exe","size":4096,)"
    R"("sha256":"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"}]})";

// Traps rather than using assert, so the checks stay active in builds that define NDEBUG, and a
// broken promise ends the process where the fuzzer records the input.
void require(bool condition) {
  if (!condition) __builtin_trap();
}

// A repository being added: no id yet, an Ed25519 key (the point with y = 4).
RepositoryConfig new_repository() {
  RepositoryConfig repository;
  repository.url = "https://tools.example/repository.json";
  repository.public_key = "BAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
  return repository;
}

void check_document(std::string_view body, bool allow_unsigned) {
  const RepositoryConfig repository = new_repository();
  const Result<ParsedRepositoryDocument, FeedError> parsed =
      parse_repository_document(body, std::nullopt, repository, allow_unsigned, kNow);
  // With no signature and the switch off, even a well-formed document must be refused, so there is
  // no result left to examine.
  if (!allow_unsigned) {
    require(!parsed.ok());
    return;
  }
  if (!parsed) return;
  const RepositoryDocument& document = parsed->document;
  require(parsed->trust == IndexTrust::UnsignedAllowed);
  require(body.size() <= kMaxDocumentBytes);
  // The validator returns something truthy on a fault, the reverse of validate_repository_url
  // below; running it again on an accepted document must find nothing.
  require(!validate_repository_document(document, allow_unsigned, kNow));
  require(document.products.size() <= kMaxRepositoryProducts);
  std::set<std::string> ids;
  std::set<std::string> app_ids;
  for (const tolvane::model::RepositoryProduct& product : document.products) {
    require(product.repo_id == document.id);
    // insert().second is false for a repeat, so two products sharing an id, or sharing an app_id,
    // trap. The sets are separate: one product's id may equal another's app_id.
    require(ids.insert(product.id).second && app_ids.insert(product.app_id).second);
    require(has_icon_extension(product.icon.url) && product.icon.size >= 1 && product.icon.size <= kMaxIconSize);
  }
  // Not signed by the pinned key: a signature can only fail.
  require(!parse_repository_document(body, body, repository, allow_unsigned, kNow).ok());
}

void check_catalog(std::string_view body) {
  const Result<std::optional<OstrelInstaller>, FeedError> installer = parse_catalog(body, "windows-x64", "2.1.0");
  // Two layers: the read may fail, or succeed without a fitting installer. Both are allowed
  // outcomes.
  if (!installer || !installer->has_value()) return;
  const OstrelInstaller& chosen = **installer;
  require(chosen.product == kOstrelProductId && chosen.platform == "windows-x86_64" && chosen.kind == "exe");
  require(chosen.size >= 1 && chosen.size <= kMaxCatalogInstallerSize && chosen.sha256.size() == 64);
  const std::optional<CatalogVersion> version = parse_catalog_version(chosen.version);
  // The requested version is an upper bound: 2.0.9 passes, 2.1.1 traps. Testing `version` first
  // keeps an unparsable text from being dereferenced.
  require(version && *version <= CatalogVersion{2, 1, 0});
  require(validate_repository_url(chosen.url, false));
}

void check_index(std::string_view body) {
  // Tests ok(), not the inner optional, so a successful read that offers nothing would trap too.
  require(!parse_catalog_index(body, std::nullopt, kCatalog, "windows-x64", false, kNow).ok());
  const Result<std::optional<OstrelChannel>, FeedError> channel =
      parse_catalog_index(body, std::nullopt, kCatalog, "windows-x64", true, kNow);
  if (!channel || !channel->has_value()) return;
  const OstrelChannel& offer = **channel;
  require(offer.trust == IndexTrust::UnsignedAllowed);
  // created is not compared with kNow, since check_document_window tolerates a creation time up to
  // 300 seconds ahead.
  require(offer.created >= 0 && offer.created < offer.expires && kNow < offer.expires);
  require(parse_catalog_version(offer.version).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  // The length picks the mode, so it replays with the input: 8 bytes, or none, must be refused as
  // unsigned; 9 bytes may be accepted.
  check_document(body, size % 4 != 0);
  check_catalog(body);
  check_index(body);
  return 0;
}
