#include "frame_pump.h"

#include <algorithm>

namespace tolvane::launcher {

std::optional<WindowAction> instance_action(const std::vector<native::InstanceRequest>& requests, bool job_running) {
  if (requests.empty()) return std::nullopt;
  const bool quit = std::find(requests.begin(), requests.end(), native::InstanceRequest::Quit) != requests.end();
  // A newer launcher waits for the port; with a job running, the user decides when to quit.
  return quit && !job_running ? WindowAction::Quit : WindowAction::Show;
}

std::vector<WindowAction> sync_tray(UiHost& host, RepaintScheduler& context) {
  if (host.app) host.app->update_frame(context);
  std::vector<WindowAction> actions;
  std::vector<native::InstanceRequest> requests;
  while (std::optional<native::InstanceRequest> request = host.instance_requests.try_receive()) requests.push_back(*request);
  if (std::optional<WindowAction> action = instance_action(requests, host.app && host.app->job_running())) {
    actions.push_back(*action);
  }
  if (host.quit_requested) {
    host.quit_requested = false;
    actions.push_back(WindowAction::Quit);
  }
  return actions;
}

}  // namespace tolvane::launcher
