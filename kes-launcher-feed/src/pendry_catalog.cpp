/*
 * Works out from a release index and a catalog which installer of one product a platform is
 * offered. The index goes first: its size, signature, schema, dates and product list must pass
 * before the catalog is parsed. The version it names for the platform is then the ceiling for
 * parse_catalog, which takes the highest fitting entry not above it. Callers must tell apart an
 * error, an empty result when the index does not list the product or platform, and a channel whose
 * installer is empty because no catalog entry fits.
 */
#include "feed/pendry_catalog.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "base/ascii.h"
#include "feed/deployment_signing.h"
#include "feed/feed_address.h"
#include "feed/signature.h"
#include "model/json.h"

namespace tolvane::feed {

namespace {

// The index and the catalog are versioned apart, and each schema must match exactly; a lower
// number is refused like a higher one.
constexpr std::uint32_t kCatalogIndexSchema = 2;
constexpr std::uint32_t kCatalogSchema = 1;

using model::JsonValue;

Result<void> read_indexed(const JsonValue& value, Indexed& target) {
  return model::read_json_record(value, {model::json_required("version", target.version)});
}

Result<void> read_product(const JsonValue& value, Product& target) {
  return model::read_json_record(
      value, {
                 model::json_required("id", target.id),
                 model::json_required("platforms", target.platforms,
                                      [](const JsonValue& v, std::map<std::string, Indexed>& platforms) {
                                        // The keys are platform names in the catalog's spelling,
                                        // such as "windows-x86_64", since that is the form they
                                        // are looked up by.
                                        return model::read_json_map(v, platforms, read_indexed);
                                      }),
             });
}

Result<void> read_products(const JsonValue& value, std::vector<Product>& target) {
  return model::read_json_list(value, target, read_product);
}

// Checks only the shape of the record. The version, kind, address, size and digest stay as given
// until parse_catalog judges the entries that matter.
Result<void> read_installer(const JsonValue& value, OstrelInstaller& target) {
  return model::read_json_record(value, {
                                            model::json_required("product", target.product),
                                            model::json_required("platform", target.platform),
                                            model::json_required("version", target.version),
                                            model::json_required("kind", target.kind),
                                            model::json_required("url", target.url),
                                            model::json_required("size", target.size),
                                            model::json_required("sha256", target.sha256),
                                            model::json_optional("published", target.published),
                                        });
}

Result<void> read_installers(const JsonValue& value, std::vector<OstrelInstaller>& target) {
  return model::read_json_list(value, target, read_installer);
}

// Broken JSON and a record of the wrong shape both give nullopt, which the caller reports as
// Unreadable. The schema number is compared only after the whole record has been read, so a
// document of another schema that lacks one of these fields is Unreadable, not UnsupportedFormat.
std::optional<Index> read_index(std::string_view text) {
  Result<JsonValue> json = model::parse_json(text);
  if (!json) return std::nullopt;
  Index index;
  const Result<void> read =
      model::read_json_record(*json, {
                                         model::json_required("schema", index.schema),
                                         model::json_required("created", index.created),
                                         model::json_required("expires", index.expires),
                                         model::json_required("products", index.products, read_products),
                                     });
  if (!read) return std::nullopt;
  return index;
}

std::optional<Catalog> read_catalog(std::string_view text) {
  Result<JsonValue> json = model::parse_json(text);
  if (!json) return std::nullopt;
  Catalog catalog;
  const Result<void> read =
      model::read_json_record(*json, {
                                         model::json_required("schema", catalog.schema),
                                         model::json_required("entries", catalog.entries, read_installers),
                                     });
  if (!read) return std::nullopt;
  return catalog;
}

// Expects the catalog's platform spelling. Any platform that is neither Windows nor macOS fits no
// kind, so its entries are passed over without an error.
bool kind_fits_platform(std::string_view kind, std::string_view catalog_platform) {
  if (catalog_platform.starts_with("windows-")) return kind == "exe";
  if (catalog_platform.starts_with("macos-")) return kind == "dmg" || kind == "pkg";
  return false;  // nothing is offered for Linux
}

// The checks an installer for the requested platform must pass once it is a candidate.
bool installer_is_well_formed(const OstrelInstaller& installer) {
  if (!validate_repository_url(installer.url, false)) return false;
  if (installer.size < 1 || installer.size > kMaxCatalogInstallerSize) return false;
  // Only tests that the digest converts; the lowered form is stored later, for the chosen entry
  // alone.
  if (!lower_sha256_hex(installer.sha256)) return false;
  const Result<Url> url = parse_url(installer.url);
  return url && url_path_has_kind(installer.kind, *url);
}

}  // namespace

Result<std::optional<OstrelChannel>, FeedError> parse_catalog_index(std::string_view index,
                                                                    std::optional<std::string_view> signature,
                                                                    std::string_view catalog, std::string_view platform,
                                                                    bool allow_unsigned, std::int64_t now) {
  // Same checks as the variant below, with the key built into the program.
  return parse_catalog_index_with_key(index, signature, catalog, platform, allow_unsigned, now, kBuiltinCatalogKeyId,
                                      kBuiltinCatalogKeyText);
}

Result<std::optional<OstrelChannel>, FeedError> parse_catalog_index_with_key(
    std::string_view index, std::optional<std::string_view> signature, std::string_view catalog,
    std::string_view platform, bool allow_unsigned, std::int64_t now, std::string_view key_id,
    std::string_view key_text) {
  // Sizes are tested first, so an oversized document is neither verified nor parsed.
  if (index.size() > kMaxDocumentBytes) return FeedError::TooLarge;
  IndexTrust trust = IndexTrust::UnsignedAllowed;
  // allow_unsigned excuses only an absent signature. One that is present must verify even when the
  // flag is set, and an empty text counts as present.
  if (signature) {
    if (signature->size() > kMaxSignatureBytes) return FeedError::TooLarge;
    // Runs over the raw text before any of it is parsed, so with a signature nothing is read from
    // an index that fails it.
    if (!verify_detached_signature(index, *signature, key_id, key_text)) return FeedError::SignatureInvalid;
    trust = IndexTrust::Verified;
  } else if (!allow_unsigned) {
    return FeedError::Unsigned;
  }

  std::optional<Index> read = read_index(index);
  if (!read) return FeedError::Unreadable;
  if (read->schema != kCatalogIndexSchema) return FeedError::UnsupportedFormat;
  // The expiry must lie strictly after the creation time: created 100 with expires 100 is refused.
  if (read->created < 0 || read->expires <= read->created) return FeedError::InvalidRelease;
  // The returned optional holds the error; empty means that now is acceptable for this document.
  if (const std::optional<FeedError> window = check_document_window(read->created, read->expires, now)) {
    return *window;
  }
  // find_ostrel_product returns the first match, so a second one would be silently ignored without
  // this test.
  if (count_ostrel_products(read->products) > 1) return FeedError::InvalidRelease;
  const std::optional<std::string_view> catalog_platform = catalog_platform_name(platform);
  // A platform name that is not in the alias table is an error, unlike a known platform the index
  // does not list, which gives an empty result below.
  if (!catalog_platform) return FeedError::InvalidRelease;

  const Product* ostrel = find_ostrel_product(read->products);
  // The typed empty optional is a success that says "nothing offered", not an error.
  if (ostrel == nullptr) return std::optional<OstrelChannel>{};
  const auto entry = ostrel->platforms.find(std::string(*catalog_platform));
  if (entry == ostrel->platforms.end()) return std::optional<OstrelChannel>{};
  const std::string& version = entry->second.version;
  // Tested here so that a bad version is blamed on the index before the catalog is touched;
  // parse_catalog parses it again to get the ceiling.
  if (!parse_catalog_version(version)) return FeedError::InvalidRelease;

  // The catalog is looked at only now that the index has passed every check of its own.
  Result<std::optional<OstrelInstaller>, FeedError> installer = parse_catalog(catalog, *catalog_platform, version);
  // A successful result may still be empty. The channel is then returned with its version and
  // dates but without an installer.
  if (!installer) return installer.error();
  return std::optional<OstrelChannel>{
      OstrelChannel{std::move(*installer), version, read->created, read->expires, trust}};
}

Result<std::optional<OstrelInstaller>, FeedError> parse_catalog(std::string_view catalog, std::string_view platform,
                                                                std::string_view index_version) {
  if (catalog.size() > kMaxCatalogBytes) return FeedError::TooLarge;
  const std::optional<CatalogVersion> ceiling = parse_catalog_version(index_version);
  const std::optional<std::string_view> catalog_platform = catalog_platform_name(platform);
  // The platform may come in either spelling, because catalog_platform_name maps a catalog name to
  // itself.
  if (!ceiling || !catalog_platform) return FeedError::InvalidRelease;
  std::optional<Catalog> read = read_catalog(catalog);
  if (!read) return FeedError::Unreadable;
  if (read->schema != kCatalogSchema) return FeedError::UnsupportedFormat;

  std::optional<OstrelInstaller> chosen;
  CatalogVersion chosen_version;
  for (OstrelInstaller& entry : read->entries) {
    // Entries for other products or platforms are skipped before their other fields are looked at,
    // so a malformed one does not spoil the catalog. Once an entry matches, a version that does
    // not parse fails the whole catalog.
    if (entry.product != kOstrelProductId || entry.platform != *catalog_platform) continue;
    const std::optional<CatalogVersion> version = parse_catalog_version(entry.version);
    if (!version) return FeedError::InvalidRelease;
    // With a ceiling of 1.4.0 and entries 1.3.9, 1.4.0 and 1.5.0, the last is skipped here and
    // 1.4.0 is chosen. Skipped entries are not checked further, but a candidate that is malformed
    // fails the catalog even if a better one was already found.
    if (*version > *ceiling || !kind_fits_platform(entry.kind, *catalog_platform)) continue;
    if (!installer_is_well_formed(entry)) return FeedError::InvalidRelease;
    // The comparison is strict, so of two entries with the same version the first one listed
    // stays.
    if (!chosen || *version > chosen_version) {
      // The entry is not read again after the move; its version was parsed into a separate value
      // beforehand.
      chosen = std::move(entry);
      chosen_version = *version;
    }
  }
  // Every candidate's digest was checked above, so lowering it cannot fail.
  if (chosen) chosen->sha256 = *lower_sha256_hex(chosen->sha256);
  return chosen;
}

std::optional<CatalogVersion> parse_catalog_version(std::string_view text) {
  std::array<std::uint64_t, 3> parts{};
  std::size_t part = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view digits = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
    // The part test stops a fourth piece before it is written past the array. The empty test
    // catches doubled, leading and trailing dots as well as an empty text.
    if (part == parts.size() || digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
      if (!is_ascii_digit(c)) return std::nullopt;
      const auto digit = static_cast<std::uint64_t>(c - '0');
      // Tests before multiplying, as the product itself could wrap. With value at
      // 1844674407370955161, a digit of 5 just reaches the 64-bit maximum and passes, while 6 is
      // refused.
      if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
    }
    parts[part++] = value;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // Catches texts with too few parts, such as "1.2", which leave the loop with part at 2.
  if (part != parts.size()) return std::nullopt;
  return CatalogVersion{parts[0], parts[1], parts[2]};
}

// Takes either spelling and returns the catalog's: "macos-arm64" and "macos-aarch64" both give
// "macos-aarch64". The view points to a string literal, so it outlives the argument.
std::optional<std::string_view> catalog_platform_name(std::string_view platform) {
  struct Alias {
    std::string_view feed;
    std::string_view catalog;
  };
  static constexpr std::array<Alias, 6> kAliases{{
      {"windows-x64", "windows-x86_64"},
      {"windows-arm64", "windows-aarch64"},
      {"macos-x64", "macos-x86_64"},
      {"macos-arm64", "macos-aarch64"},
      {"linux-x64", "linux-x86_64"},
      {"linux-arm64", "linux-aarch64"},
  }};
  for (const Alias& alias : kAliases) {
    if (platform == alias.feed || platform == alias.catalog) return alias.catalog;
  }
  return std::nullopt;
}

bool url_path_has_kind(std::string_view kind, const Url& url) {
  const std::string_view path = url.path;
  // "/a/setup.exe" has the kind "exe"; "/a/setupexe" does not, as the dot is required. The size
  // test must come first, or the index of the dot could wrap below zero.
  return path.size() > kind.size() && path.ends_with(kind) && path[path.size() - kind.size() - 1] == '.';
}

// The pointer refers into products and is good only while that vector lives unchanged. It is null
// when there is no match.
const Product* find_ostrel_product(const std::vector<Product>& products) {
  const auto found = std::find_if(products.begin(), products.end(),
                                  [](const Product& product) { return product.id == kOstrelProductId; });
  return found == products.end() ? nullptr : &*found;
}

std::size_t count_ostrel_products(const std::vector<Product>& products) {
  return static_cast<std::size_t>(std::count_if(products.begin(), products.end(),
                                                [](const Product& product) { return product.id == kOstrelProductId; }));
}

}  // namespace tolvane::feed
