#pragma once
// The backend services the install code provides: detection, the kept download and its report,
// and revealing a file in the file manager.

#include <memory>

#include "native/backend/backend_services.h"
#include "native/install/install_app.h"

namespace tolvane::native {

// Fills detect_installed_version, expected_download, report_download_state and open_path of
// `services` over `system`.
void add_install_services(BackendServices& services, std::shared_ptr<const InstallSystem> system);

}  // namespace tolvane::native
