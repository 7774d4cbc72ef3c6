#pragma once
// The refresh of the user's repositories: every enabled repository's document fetched and
// verified (or its cached copy), its icons cached, its status set, and all products merged into
// one catalog.

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>

#include "native/http/http_agent.h"
#include "native/kes_backend/repository_fetch.h"
#include "native/kes_backend/repository_state.h"

namespace tolvane::native {

// Never fails: every problem becomes a repository's status. `installed` holds the app ids that
// count as installed (their products survive when no repository lists them any more). The
// refreshed list and the result are stored in `state` only when the list was not replaced while
// the refresh ran; the validity windows of the accepted documents replace the old ones at the end.
RepositoryRefresh refresh_repositories(const HttpAgent& agent, const std::filesystem::path& data_root,
                                       const std::unordered_set<std::string>& installed,
                                       RepositoryState& state = repository_state(),
                                       const RepositorySystem& system = {});

// The same catalog built from the copies the earlier refreshes and adds stored, without the
// network: what the launcher knew, shown before the next refresh. Statuses and refresh times stay
// as the list holds them, and nothing counts as new. None, and nothing stored, when no repository
// has a copy that can stand in.
std::optional<RepositoryRefresh> cached_repositories(const HttpAgent& agent, const std::filesystem::path& data_root,
                                                     const std::unordered_set<std::string>& installed,
                                                     RepositoryState& state = repository_state(),
                                                     const RepositorySystem& system = {});

}  // namespace tolvane::native
