/*
 * Answers whether the program at a location is running, by passing the question to the free
 * is_running function from behind the ProcessCheck interface.
 */
#include "native/install/process_check.h"

#include "native/install/install_process.h"

namespace tolvane::native {

namespace {

class SystemProcessCheck final : public ProcessCheck {
 public:
  bool is_running(std::string_view location) override { return native::is_running(location); }
};

}  // namespace

std::shared_ptr<ProcessCheck> system_process_check() { return std::make_shared<SystemProcessCheck>(); }

}  // namespace tolvane::native
