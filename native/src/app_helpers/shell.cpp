#include "native/app_helpers/shell.h"

#include <utility>

#include "native/backend/child_process.h"
#include "native/install/install_process.h"

namespace tolvane::native {

namespace {

class SystemShell final : public Shell {
 public:
  Result<void> open_path(std::string_view path) override { return native::open_path(path); }
  Result<void> start(platform::Command command) override { return start_and_leave(std::move(command)); }
  bool inside_flatpak() override { return native::inside_flatpak(); }
};

}  // namespace

std::shared_ptr<Shell> system_shell() { return std::make_shared<SystemShell>(); }

}  // namespace tolvane::native
