#pragma once
// The refresh in catalog mode: the user's repositories, their merged catalog installed as the
// active profile, the maker's signed channel, and every app's latest release derived from it.

#include <filesystem>
#include <memory>

#include "model/brand_profile.h"
#include "native/backend/backend_services.h"
#include "native/http/http_agent.h"
#include "native/jobs/backend_state.h"

namespace tolvane::native {

// What one catalog refresh owns.
struct CatalogRefreshJob {
  std::shared_ptr<BackendState> state;
  std::filesystem::path data_root;
  HttpAgent agent;
  model::ProfileSnapshot profile;  // taken when the job was created
};

// The worker body. Pushes RefreshStarted first and RefreshFinished on every way out, and clears
// `refresh_running`; records `last_refresh` only when the run was complete.
void kes_backend_job(const CatalogRefreshJob& job, const BackendServices& services);

// Run on the window's thread when it hands over its repository list: the catalog of the copies
// the repositories left on disk (a few small files, no network) is installed at once, with what is
// installed of it, so that neither a start nor an added repository waits for the next refresh.
// Sends RepositoriesRefreshed and one InstalledChanged per app, nothing else; does nothing while a
// refresh runs (that one delivers the list) or when there is nothing stored to read.
void catalog_from_cache_job(const CatalogRefreshJob& job, const BackendServices& services);

}  // namespace tolvane::native
