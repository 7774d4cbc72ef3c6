// Windows: no assistive technology reaches the window through this file; the bridge stays silent.

#include "platform/accessibility.h"

namespace tolvane::platform {

namespace {

class SilentBridge final : public AccessibilityBridge {
 public:
  bool active() const override { return false; }
  void publish(AccessibleTree) override {}
  std::vector<AccessibleRequest> take_requests() override { return {}; }
};

}  // namespace

std::unique_ptr<AccessibilityBridge> open_accessibility_bridge(void*, const std::string&, std::function<void()>) {
  return std::make_unique<SilentBridge>();
}

}  // namespace tolvane::platform
