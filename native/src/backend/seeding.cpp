/*
 * Fills the window with release answers from earlier runs before any refresh has finished. For
 * each built-in app it tries the cached feed first and the release source's cache second, stores a
 * found release in the shared state and queues the answer as an AppCheck event.
 */
#include "native/backend/seeding.h"

#include <optional>

#include "model/cached_release.h"
#include "native/backend/backend.h"
#include "native/runtime/clock.h"
#include "native/source/feed_refresh.h"
#include "native/source/release_source.h"

namespace tolvane::native {

void seed_builtin_apps(const Backend& backend, const model::BrandProfile& profile) {
  // The rows below come from the built-in profile, so they would not fit a catalog that replaces
  // it.
  if (profile.catalog_override) return;
  BackendState& state = *backend.state();
  // Before the window has sent its preferences this is the default, false.
  const bool prereleases = preferences_snapshot(state).prereleases;
  std::optional<model::ReleaseFeed> feed = load_cached_feed(backend.dirs().cache);
  const std::int64_t now = static_cast<std::int64_t>(unix_now());

  for (const model::ProfileApp& row : model::builtin_profile().apps) {
    std::optional<CheckOutcome> outcome;
    bool from_release_source = false;
    if (feed) {
      if (std::optional<model::CachedAnswer> cached = model::release_from_cached_info(*feed, row.id, row.repo, now)) {
        outcome =
            cached->release ? CheckOutcome(CheckFound{std::move(*cached->release)}) : CheckOutcome(CheckComingSoon{});
      }
    }
    if (!outcome) {
      // An app with no cached answer is skipped without an event, which keeps "not known yet"
      // apart from "coming soon".
      if (!backend.release_source()) continue;
      const std::string repo = feed ? model::resolve_repo_renames(*feed, row.repo) : row.repo;
      // Two levels of empty: no outer value means nothing is cached, while an empty inner one is a
      // cached answer without a release.
      std::optional<ReleaseAnswer> cached = backend.release_source()->cached_releases(repo, prereleases);
      if (!cached) continue;
      outcome = *cached ? CheckOutcome(CheckFound{std::move(**cached)}) : CheckOutcome(CheckComingSoon{});
      from_release_source = true;
    }
    if (const auto* found = std::get_if<CheckFound>(&*outcome)) {
      state.releases.with([&](auto& releases) { releases.insert_or_assign(row.id, found->release); });
    }
    push_backend_event(state.events, event::AppCheck{std::move(*outcome), row.id, from_release_source});
  }

  if (feed) push_backend_event(state.events, feed_notices(*feed));
}

}  // namespace tolvane::native
