#pragma once
// Catalog products: one app as a catalog lists it, with its JSON reader and writer, and the
// built-in catalog the program carries.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

namespace tolvane::model {

class JsonValue;
class JsonWriter;

// A text in English and Arabic.
struct Localized {
  std::string en;
  std::string ar;

  friend bool operator==(const Localized&, const Localized&) = default;
};

// Where an app's icon image (PNG or SVG) is published.
struct RepositoryIcon {
  std::string url;
  std::string sha256;  // 64 hexadecimal digits
  std::uint64_t size = 0;

  friend bool operator==(const RepositoryIcon&, const RepositoryIcon&) = default;
};

// Where an app's builds come from, tagged by the member "type" in JSON.
struct ProductSource {
  // The maker's signed channel index ("kesmark-channel").
  struct KesmarkChannel {
    std::string index;
    friend bool operator==(const KesmarkChannel&, const KesmarkChannel&) = default;
  };
  // The Pendry channel index and catalog document ("pendry-catalog").
  struct PendryCatalog {
    std::string index;
    std::string catalog;
    friend bool operator==(const PendryCatalog&, const PendryCatalog&) = default;
  };
  // Any other tag: a kind of source this version does not know; installing it is refused.
  struct Unsupported {
    friend bool operator==(const Unsupported&, const Unsupported&) = default;
  };

  std::variant<KesmarkChannel, PendryCatalog, Unsupported> value = Unsupported{};

  friend bool operator==(const ProductSource&, const ProductSource&) = default;
};

// The variant a source's "type" text selects, compared byte for byte.
enum class ProductSourceTag : std::uint8_t { KesmarkChannel, PendryCatalog, Unsupported };
ProductSourceTag product_source_tag(std::string_view type);

// One catalog product. The first eleven fields form the JSON record; the last three live only in
// memory and are never read from or written to JSON.
struct RepositoryProduct {
  std::string id;  // key of every lookup; "tolvane" is the launcher itself
  std::string name;
  std::string app_id;  // desktop application id, reverse-domain form
  Localized category;
  Localized tagline;
  RepositoryIcon icon;
  Localized page;  // product web page per language
  std::string status;
  std::string stage;
  std::int32_t order = 0;
  ProductSource source;

  std::string repo_id;                             // repository that supplied it; "kesmark" when built in
  std::optional<std::filesystem::path> icon_path;  // verified cached icon file, when the store has one
  bool delisted = false;                           // its repository no longer lists it

  // All fourteen fields byte for byte (the icon path by its native bytes, not path semantics).
  friend bool operator==(const RepositoryProduct& a, const RepositoryProduct& b);
};

// Readers: an object with its members in any order (unknown members skipped, a repeated known
// member refused) or the array of its values in field order. A source's array form is the tag
// followed by the variant's values. The in-memory fields of a product keep their defaults.
Result<Localized> deserialize_localized(const JsonValue& value);
Result<RepositoryIcon> deserialize_repository_icon(const JsonValue& value);
Result<ProductSource> deserialize_product_source(const JsonValue& value);
Result<RepositoryProduct> deserialize_repository_product(const JsonValue& value);
Result<std::vector<RepositoryProduct>> deserialize_repository_products(const JsonValue& value);

// A whole document holding a JSON array of products; nothing but white space around it.
Result<std::vector<RepositoryProduct>> parse_repository_products(std::string_view text);

// Writes the member `key` whose value is {"en":…,"ar":…}.
void serialize_localized(JsonWriter& writer, std::string_view key, const Localized& text);

// The compact JSON text of a product list ("[]" when empty). Never fails: a text that is not valid
// UTF-8 (which no reader produces) is written with U+FFFD in place of its broken sequences.
std::string serialize_repository_products(const std::vector<RepositoryProduct>& products);

// A deep copy of all fourteen fields.
RepositoryProduct clone_repository_product(const RepositoryProduct& product);

// The products of the built-in catalog document in document order, each with repo_id "kesmark";
// empty when the document cannot be read. The document is read once; every call gets a copy.
std::vector<RepositoryProduct> builtin_catalog();

// The built-in catalog document as the program carries it.
std::string_view builtin_catalog_document();

}  // namespace tolvane::model
