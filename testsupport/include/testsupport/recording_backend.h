#pragma once
// A stand-in for the window's Backend: it records every request it is handed and gives back
// scripted events once a clock that the test moves has reached their time.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "native/backend/backend.h"
#include "ui/app/backend_seam.h"

namespace tolvane::testsupport {

// Whole Unix seconds that pass only when the test says so.
class ManualClock {
 public:
  explicit ManualClock(std::int64_t now = 1'700'000'000) : now_(now) {}
  std::int64_t now() const { return now_; }
  void set(std::int64_t now) { now_ = now; }
  void advance(std::int64_t seconds) { now_ += seconds; }

 private:
  std::int64_t now_;
};

class RecordingBackend final : public ui::Backend {
 public:
  // Windows on x64 with installs supported and no self-update, unless the test says otherwise.
  explicit RecordingBackend(std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>());

  void submit(native::BackendRequest request) override;
  // The events whose time has come, in the order they were scripted.
  std::vector<native::BackendEvent> take_events() override;
  native::HostFacts reveal_label() const override { return facts; }
  std::pair<std::uint8_t, std::uint8_t> target_platform() const override { return platform; }
  std::int64_t unix_now() const override { return clock_->now(); }

  // Delivered by the next take_events.
  void push(native::BackendEvent event);
  void push(std::vector<native::BackendEvent> events);
  // Delivered by the first take_events once the clock reads `at` or later.
  void schedule(std::int64_t at, native::BackendEvent event);

  const std::vector<native::BackendRequest>& requests() const { return requests_; }
  // The requests recorded since the last call, which forgets them.
  std::vector<native::BackendRequest> take_requests();
  ManualClock& clock() { return *clock_; }

  native::HostFacts facts{"Show in Explorer", true, false};
  std::pair<std::uint8_t, std::uint8_t> platform{0, 0};

 private:
  struct Scripted {
    std::int64_t at;
    native::BackendEvent event;
  };
  std::shared_ptr<ManualClock> clock_;
  std::vector<Scripted> script_;
  std::vector<native::BackendRequest> requests_;
};

// Short names of requests for comparisons: "Install:quill", "Refresh:force", "ScanInstalled" …
std::string request_name(const native::BackendRequest& request);
std::vector<std::string> request_names(const std::vector<native::BackendRequest>& requests);

}  // namespace tolvane::testsupport
