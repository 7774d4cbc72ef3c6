#pragma once
// The UI's stand-in until the UI shell lands: it owns the Backend, takes its events every frame,
// asks for the first refresh, and logs the start-up scan and each refresh.

#include <cstddef>
#include <memory>

#include "native/backend/backend.h"
#include "ui_host.h"

namespace tolvane::launcher {

class BackendPump final : public UiApp {
 public:
  explicit BackendPump(std::unique_ptr<native::Backend> backend);

  void update_frame(RepaintScheduler& context) override;
  void show_frame() override {}
  bool job_running() const override;
  bool close_to_tray() const override { return true; }  // the setting's default

 private:
  std::unique_ptr<native::Backend> backend_;
  bool refresh_asked_ = false;
  bool scan_reported_ = false;
  std::size_t scanned_ = 0;
  std::size_t installed_ = 0;
};

}  // namespace tolvane::launcher
