#pragma once
// The Pendry catalog of the installer manager Ostrel: a signed index naming the version offered
// per platform and an unsigned catalog of installers. parse_catalog_index verifies the index and
// picks the installer to offer on one platform; everything here is pure.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/channel_index.h"
#include "feed/feed_error.h"
#include "feed/url.h"

namespace tolvane::feed {

// The installer manager's product id in the catalog.
inline constexpr std::string_view kOstrelProductId = "ostrel";

// Size caps, tested before anything is read (the index and its signature as for every signed document).
inline constexpr std::size_t kMaxCatalogBytes = 4'194'304;
// The largest installer the catalog may offer.
inline constexpr std::uint64_t kMaxCatalogInstallerSize = 17'179'869'184;

// The index's entry for one platform of a product.
struct Indexed {
  std::string version;  // major.minor.patch: the newest version offered there

  friend bool operator==(const Indexed&, const Indexed&) = default;
};

// One product of the catalog index.
struct Product {
  std::string id;
  std::map<std::string, Indexed> platforms;  // catalog platform name to its entry

  friend bool operator==(const Product&, const Product&) = default;
};

// One installer of the catalog.
struct OstrelInstaller {
  std::string product;
  std::string platform;  // catalog platform name
  std::string version;   // major.minor.patch
  std::string kind;      // "exe" on Windows, "dmg" or "pkg" on macOS
  std::string url;
  std::uint64_t size = 0;
  std::string sha256;                     // 64 hexadecimal digits, either case
  std::optional<std::int64_t> published;  // Unix seconds

  friend bool operator==(const OstrelInstaller&, const OstrelInstaller&) = default;
};

// The signed catalog index.
struct Index {
  std::uint32_t schema = 0;  // 2
  std::int64_t created = 0;
  std::int64_t expires = 0;
  std::vector<Product> products;
};

// The catalog of installers.
struct Catalog {
  std::uint32_t schema = 0;  // 1
  std::vector<OstrelInstaller> entries;
};

// A catalog version, ordered by major, then minor, then patch.
struct CatalogVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;

  friend auto operator<=>(const CatalogVersion&, const CatalogVersion&) = default;
};

// What the index offers on one platform.
struct OstrelChannel {
  std::optional<OstrelInstaller> installer;  // none when the catalog has no acceptable one
  std::string version;                       // the index's version for the platform, as written
  std::int64_t created = 0;
  std::int64_t expires = 0;
  IndexTrust trust = IndexTrust::Verified;  // Verified or UnsignedAllowed

  friend bool operator==(const OstrelChannel&, const OstrelChannel&) = default;
};

// Verifies the index with the built-in catalog key, checks its time window, finds the version
// offered for the platform (feed or catalog form) and lets parse_catalog choose the installer.
// None when the index offers no Ostrel for that platform. Every failure is one FeedError; an index
// that is unsigned (without the switch), badly signed or outside its window is refused.
Result<std::optional<OstrelChannel>, FeedError> parse_catalog_index(std::string_view index,
                                                                    std::optional<std::string_view> signature,
                                                                    std::string_view catalog, std::string_view platform,
                                                                    bool allow_unsigned, std::int64_t now);

// The same with the key to verify with and its id given (the built-in ones above).
Result<std::optional<OstrelChannel>, FeedError> parse_catalog_index_with_key(
    std::string_view index, std::optional<std::string_view> signature, std::string_view catalog,
    std::string_view platform, bool allow_unsigned, std::int64_t now, std::string_view key_id,
    std::string_view key_text);

// The installer of the highest version not above the index's version for the platform (the
// earlier of equal ones), or none; its digest comes back in lower case. Entries of other products,
// platforms, newer versions and kinds that do not fit the platform are passed over; a malformed
// candidate fails the whole catalog.
Result<std::optional<OstrelInstaller>, FeedError> parse_catalog(std::string_view catalog, std::string_view platform,
                                                                std::string_view index_version);

// Three "."-separated runs of ASCII digits within unsigned 64 bits (leading zeros allowed).
std::optional<CatalogVersion> parse_catalog_version(std::string_view text);

// The catalog's name of a platform given in the channel's or the catalog's form
// ("windows-x64" and "windows-x86_64" give "windows-x86_64"); none for any other text.
std::optional<std::string_view> catalog_platform_name(std::string_view platform);

// True when the address's path ends with "." and the kind, byte for byte.
bool url_path_has_kind(std::string_view kind, const Url& url);

// The first product whose id is exactly "ostrel", or none.
const Product* find_ostrel_product(const std::vector<Product>& products);

// How many products have the id "ostrel".
std::size_t count_ostrel_products(const std::vector<Product>& products);

}  // namespace tolvane::feed
