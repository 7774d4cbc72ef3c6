#pragma once
// What the download and install of one installer get from the job that runs them.

#include <filesystem>
#include <memory>
#include <optional>

#include "native/download/download.h"
#include "native/http/http_agent.h"

namespace tolvane::native {

struct InstallContext {
  std::filesystem::path data;    // the data root
  std::filesystem::path cache;   // the cache root; installers go to its "downloads" folder
  bool keep_installers = false;  // keep the installer after a successful install
};

struct InstallEnv {
  std::optional<HttpAgent> agent;  // required by verify_and_download
  InstallContext context;
  std::shared_ptr<JobControl> control;  // never null
  ProgressCallback progress;            // never empty
};

}  // namespace tolvane::native
