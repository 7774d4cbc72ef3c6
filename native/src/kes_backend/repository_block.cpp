/*
 * Decides whether installing a repository product must be refused, and with which text; an empty
 * result means no objection. It judges the product as the last refresh stored it, then compares
 * the repository's present settings with those that refresh used, and last looks at its status and
 * the validity window of its document. Nothing is downloaded here.
 */
#include "native/kes_backend/repository_block.h"

#include <limits>
#include <variant>

#include "feed/repository_list.h"

namespace tolvane::native {

namespace {

// How far a document's creation time may lie ahead of the clock.
constexpr std::int64_t kFutureTolerance = 300;

// The creation time gets a tolerance, the expiry none: at 1000, a document created at 1300 passes
// and one created at 1301 fails, as does one that expires at 1000. The limit is clamped because
// `now + kFutureTolerance` could overflow.
bool inside(const ValidityWindow& window, std::int64_t now) {
  const std::int64_t latest_created = now > std::numeric_limits<std::int64_t>::max() - kFutureTolerance
                                          ? std::numeric_limits<std::int64_t>::max()
                                          : now + kFutureTolerance;
  return now < window.expires && window.created <= latest_created;
}

}  // namespace

Result<void> repository_block_reason(std::string_view product_id, RepositoryState& state,
                                     const RepositorySystem& system) {
  const std::optional<RepositoryRefresh> last = state.last_refresh();
  if (!last) return {};

  const model::RepositoryProduct* product = nullptr;
  for (const model::RepositoryProduct& candidate : last->products) {
    if (candidate.id == product_id) {
      product = &candidate;
      break;
    }
  }
  if (product == nullptr) return {};
  if (product->delisted) return make_error("No longer listed / لم يعد مدرجًا");
  if (std::holds_alternative<model::ProductSource::Unsupported>(product->source.value)) {
    return make_error("Not supported by this Tolvane version");
  }

  const std::optional<feed::RepositoryConfig> current = state.find_enabled(product->repo_id);
  if (!current) return make_error("Repository disabled");

  const feed::RepositoryConfig* refreshed = nullptr;
  for (const feed::RepositoryConfig& candidate : last->repositories) {
    if (candidate.id == current->id) {
      refreshed = &candidate;
      break;
    }
  }
  // The stored products came from the address and key of that refresh. If either was edited since,
  // they no longer describe what the repository now points to.
  if (refreshed == nullptr || refreshed->url != current->url || refreshed->public_key != current->public_key) {
    return make_error(
        "Repository settings changed; refresh before installing / تغيّرت إعدادات المستودع؛ حدّثه قبل التثبيت");
  }

  // A document gone from its address still stands in from its cached copy, as while offline.
  const bool usable = current->status == feed::RepositoryStatus::Ok ||
                      current->status == feed::RepositoryStatus::OfflineCached ||
                      current->status == feed::RepositoryStatus::NotFound || current->core;
  if (!usable) return make_error(std::string(feed::repository_status_label(current->status, "en")));

  const std::optional<ValidityWindow> window = state.window(current->id);
  // Windows are kept for accepted documents only, so a core repository standing on the built-in
  // catalog has none and passes.
  if (!window || inside(*window, system.now())) return {};
  return make_error("Repository expired / انتهت صلاحية المستودع");
}

}  // namespace tolvane::native
