#include "platform/known_folders.h"
#include "platform/login_item.h"

namespace tolvane::platform {

std::unique_ptr<LoginItemStore> system_login_item() {
  return run_key_login_item(std::shared_ptr<Registry>(open_system_registry()));
}

// APPIMAGE belongs to other systems' builds and is never read here.
Result<std::filesystem::path> login_item_program() { return executable_path(); }

}  // namespace tolvane::platform
