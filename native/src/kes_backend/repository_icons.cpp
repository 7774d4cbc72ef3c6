/*
 * Makes sure every product's icon is on disk and passes its check, then records the path in the
 * product. Icons already cached are reused, and offline nothing is downloaded. The first icon that
 * can't be had fails the whole call, though files and paths set for earlier products stay.
 */
#include "native/kes_backend/repository_icons.h"

#include <optional>
#include <string>

#include "feed/feed_error.h"
#include "feed/repository_document.h"
#include "native/http/http.h"
#include "native/kes_backend/repository_cache_files.h"

namespace tolvane::native {

Result<void> cache_repository_icons(const HttpAgent& agent, const std::filesystem::path& data_root,
                                    std::vector<model::RepositoryProduct>& products, bool offline) {
  for (model::RepositoryProduct& product : products) {
    const std::filesystem::path path = repository_icon_path(data_root, product.icon);
    const std::optional<std::string> cached = read_file_capped(path, kRepositoryIconLimit);
    // `verify_icon_bytes` returns an error or nothing, so a value here means the cached file must
    // be replaced.
    if (!cached || feed::verify_icon_bytes(product.icon, *cached)) {
      if (offline) return make_error("Repository icon cache unavailable");
      Result<std::optional<std::string>> fetched = get_bounded(agent, product.icon.url, kRepositoryIconLimit);
      if (!fetched) return make_error(fetched.error());
      if (!*fetched) return make_error("Repository icon unavailable");
      // Checked before the write, so a download that fails leaves the cache file as it was.
      if (const std::optional<feed::FeedError> error = feed::verify_icon_bytes(product.icon, **fetched)) {
        return make_error(feed::bilingual_text(*error));
      }
      if (Result<void> stored = write_cache_file(path, **fetched); !stored) return stored;
    }
    product.icon_path = path;
  }
  return {};
}

}  // namespace tolvane::native
