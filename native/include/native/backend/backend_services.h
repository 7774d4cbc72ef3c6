#pragma once
// The neighbouring modules the backend starts or calls, one named service each: the repositories,
// the signed channel, installed programs and kept downloads, the shell and the launcher's own
// update. Start-up fills them with the program's own (program_backend_services); tests hand in
// small fakes. A service left null is reported as not available, never as a success.

#include <memory>

#include "native/app_helpers/shell.h"
#include "native/install/installed_programs.h"
#include "native/kes_backend/repository_service.h"
#include "native/kes_channel/channel_service.h"
#include "native/self_update/self_update_service.h"

namespace tolvane::native {

struct BackendServices {
  std::shared_ptr<RepositoryService> repositories;
  std::shared_ptr<ChannelService> channel;
  std::shared_ptr<InstalledPrograms> installed;
  std::shared_ptr<Shell> shell;
  std::shared_ptr<SelfUpdateService> self_update;
};

}  // namespace tolvane::native
