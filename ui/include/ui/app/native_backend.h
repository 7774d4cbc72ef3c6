/*
 * Wraps one native::Backend in the interface the window calls: requests go in through submit, and
 * events are collected by calling take_events.
 */
#pragma once
// The engine itself behind the window's Backend interface.

#include <memory>

#include "native/backend/backend.h"
#include "ui/app/backend_seam.h"

namespace tolvane::ui {

class NativeBackend final : public Backend {
 public:
  explicit NativeBackend(std::unique_ptr<native::Backend> engine);

  void submit(native::BackendRequest request) override;
  std::vector<native::BackendEvent> take_events() override;
  native::HostFacts reveal_label() const override;
  std::pair<std::uint8_t, std::uint8_t> target_platform() const override;
  std::int64_t unix_now() const override;

 private:
  // Sole owner, so the engine is destroyed with this object, which cannot be copied.
  std::unique_ptr<native::Backend> engine_;
};

}  // namespace tolvane::ui
