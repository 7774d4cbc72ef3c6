#include "feed/pendry_catalog.h"

namespace tolvane::feed {

FeedResult<std::optional<OstrelChannel>> parse_catalog_index(std::string_view index,
                                                             std::optional<std::string_view> signature,
                                                             std::string_view catalog, std::string_view platform,
                                                             bool allow_unsigned, std::int64_t now) {
  return parse_catalog_index_with_key(index, signature, catalog, platform, allow_unsigned, now, "", "");
}

FeedResult<std::optional<OstrelChannel>> parse_catalog_index_with_key(std::string_view, std::optional<std::string_view>,
                                                                      std::string_view, std::string_view, bool,
                                                                      std::int64_t, std::string_view, std::string_view) {
  return FeedError::Unreadable;
}

FeedResult<std::optional<OstrelInstaller>> parse_catalog(std::string_view, std::string_view, std::string_view) {
  return FeedError::Unreadable;
}

std::optional<CatalogVersion> parse_catalog_version(std::string_view) { return std::nullopt; }
std::optional<std::string_view> catalog_platform_name(std::string_view) { return std::nullopt; }
bool url_path_has_kind(std::string_view, const Url&) { return false; }
const Product* find_ostrel_product(const std::vector<Product>&) { return nullptr; }
std::size_t count_ostrel_products(const std::vector<Product>&) { return 0; }

}  // namespace tolvane::feed
