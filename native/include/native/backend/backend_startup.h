#pragma once
// Building the Backend at start-up, in its fixed order: the per-user folders, the HTTP agent, the
// release source, the install manifest and the feed back-off state, the shared state, the
// platform and the launcher's own installation; then the start-up seeding and the start-up scan.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "native/backend/backend.h"
#include "native/backend/backend_services.h"
#include "native/http/http_agent.h"
#include "native/store/store.h"

namespace tolvane::native {

struct InstallSystem;
class KesChannel;

// The install code's reach outside itself as the program has it: this computer's registry and
// processes, the checks of `channel`, the Ostrel product's own install, and the per-app helpers.
InstallSystem program_install_system(KesChannel& channel);

// The program's own modules behind every backend service: the repositories, `channel`, and the
// install code over `system`.
BackendServices program_backend_services(KesChannel& channel, std::shared_ptr<const InstallSystem> system);

// What start-up hands over; tests put their own folders, agent set-up and repaint callback here.
struct BackendStartup {
  FolderLookup folders = system_folders();  // where the per-user roots are found
  AgentSetup agent;                         // how the HTTP agent is built
  // Wakes the window, or the tray-only loop when no window exists.
  std::shared_ptr<const EventQueue::Repaint> repaint;
  // The signed channel; null: the process-wide one.
  KesChannel* channel = nullptr;
  // The install code's registry, processes and checks; null: program_install_system(channel).
  std::shared_ptr<const InstallSystem> install_system;
};

// Removes the old temporary siblings of the store's files and of the files the modules above it
// keep beside them: the launcher's update record and the repository caches (remove_leftovers).
void remove_leftover_temporaries(const UserDirs& dirs, std::filesystem::file_time_type now);

// The Backend, seeded and with its start-up scan running. Never fails: missing folders fall back
// to the temporary folder, a failed TLS set-up to a Backend without network access (both logged).
std::unique_ptr<Backend> start_backend(BackendStartup startup);

}  // namespace tolvane::native
