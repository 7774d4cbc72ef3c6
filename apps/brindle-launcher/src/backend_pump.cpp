/*
 * Drains the backend's events each frame, turns them into log lines and keeps the counts behind
 * the start-up summary. The counts and the two once-only flags live across frames, so update_frame
 * can be called repeatedly and still report the scan and ask for the refresh once.
 */
#include "backend_pump.h"

#include <chrono>
#include <string>
#include <type_traits>
#include <variant>

#include "log_targets.h"
#include "platform/log.h"

namespace tolvane::launcher {

namespace {

// The UI logic runs at least this often, as LauncherApp's does.
constexpr std::chrono::milliseconds kLongestIdle{60'000};

void log_info(const std::string& message) { platform::log(platform::LogLevel::Info, kLogTarget, message); }

}  // namespace

BackendPump::BackendPump(std::unique_ptr<native::Backend> backend) : backend_(std::move(backend)) {}

void BackendPump::update_frame(RepaintScheduler& context) {
  for (const native::BackendEvent& event : backend_->take_events()) {
    std::visit(
        [this](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          // Installed or not, the app counts as scanned; event types without a branch here are
          // dropped.
          if constexpr (std::is_same_v<E, native::event::InstalledChanged>) {
            ++scanned_;
            if (e.installed) ++installed_;
          } else if constexpr (std::is_same_v<E, native::event::RefreshStarted>) {
            log_info("refresh started");
          } else if constexpr (std::is_same_v<E, native::event::RefreshFinished>) {
            log_info("refresh finished (worst status " + std::to_string(e.worst_status) + ")");
          }
        },
        event);
  }
  // The start-up scan reports every app of the profile once.
  const std::size_t apps = native::active_profile().apps.size();
  // Reports may be spread over several frames, so the total is tested after each drain. A profile
  // without apps passes at once and logs 0 of 0.
  if (!scan_reported_ && scanned_ >= apps) {
    scan_reported_ = true;
    log_info("start-up scan: " + std::to_string(installed_) + " of " + std::to_string(apps) + " apps installed");
  }
  // The flag is set on the first frame, so later frames submit nothing.
  if (!refresh_asked_) {
    refresh_asked_ = true;
    backend_->submit(native::request::Refresh{false});
  }
  context.request_repaint(kLongestIdle);
}

bool BackendPump::job_running() const {
  return backend_->state()->jobs.with([](const auto& jobs) { return !jobs.empty(); });
}

}  // namespace tolvane::launcher
