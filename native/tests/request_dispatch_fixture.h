#pragma once
// Helpers of the backend request tests: a state with a counting repaint, waiting for the events of
// worker threads, and naming events by their variant.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/brand_profile.h"
#include "native/backend/backend.h"
#include "native/http/http_agent.h"

namespace tolvane::native {

// Makes `profile` the base profile. The active profile is read by reference for the rest of the
// run, so test profiles are kept, like the program's, until the process ends.
inline bool use_base_profile(model::BrandProfile profile) {
  static std::mutex mutex;
  static std::deque<model::BrandProfile> kept;
  std::lock_guard lock(mutex);
  kept.push_back(std::move(profile));
  return model::set_base_profile(kept.back());
}

inline std::shared_ptr<BackendState> new_backend_state(model::Manifest manifest = {}) {
  return std::make_shared<BackendState>(std::make_shared<const EventQueue::Repaint>([] {}), std::move(manifest),
                                        FeedThrottle{});
}

// An agent that never reaches a network: the catalog refresh only needs one to start.
inline HttpAgent offline_agent() {
  AgentSetup setup;
  setup.environment = [](std::string_view) { return std::optional<std::string>(); };
  Result<HttpAgent> agent = build_http_agent(setup);
  EXPECT_TRUE(agent);
  return std::move(*agent);
}

// Takes events until `done` holds for everything taken so far (or 20 seconds pass).
template <typename Taker>
std::vector<BackendEvent> take_until(Taker&& take, const std::function<bool(const std::vector<BackendEvent>&)>& done) {
  std::vector<BackendEvent> all;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (true) {
    for (BackendEvent& event : take()) all.push_back(std::move(event));
    if (done(all) || std::chrono::steady_clock::now() > deadline) return all;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

template <typename E>
bool has_event(const std::vector<BackendEvent>& events) {
  for (const BackendEvent& event : events) {
    if (std::holds_alternative<E>(event)) return true;
  }
  return false;
}

// The variant names, to compare whole event sequences.
inline std::string event_name(const BackendEvent& event) {
  static const char* const names[] = {
      "RepositoriesRefreshed", "RepositoryAdded",  "DownloadCacheState", "MachineProfile",
      "ChannelBuilds",         "AppCheck",         "LauncherUpdate",     "LauncherUpdateFinished",
      "FeedRefreshed",         "InstalledChanged", "Progress",           "PartialDownload",
      "DownloadReady",         "Notice",           "Screenshot",         "RefreshStarted",
      "RefreshFinished"};
  return names[event.index()];
}

// "Name" or "Name:app" per event, for events that carry an app id.
inline std::vector<std::string> event_names(const std::vector<BackendEvent>& events) {
  std::vector<std::string> out;
  for (const BackendEvent& event : events) {
    std::string name = event_name(event);
    std::visit(
        [&](const auto& e) {
          if constexpr (requires { e.app_id; }) name += ":" + e.app_id;
        },
        event);
    out.push_back(std::move(name));
  }
  return out;
}

}  // namespace tolvane::native
