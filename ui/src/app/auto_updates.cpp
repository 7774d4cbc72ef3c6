/*
 * Submits installs for apps with an update due, and then the launcher's own update, when automatic
 * updates are on. next_auto_update only gathers what is due; queue_auto_updates records each pair
 * of id and version in auto_update_queue and submits it. That queue is what keeps repeated calls
 * from sending the same version again.
 */
#include "ui/app/auto_updates.h"

#include <optional>
#include <string>

#include "model/version.h"
#include "platform/log.h"
#include "ui/app/app_labels.h"
#include "ui/log_targets.h"
#include "update_candidates.h"

namespace tolvane::ui {

std::vector<AutoUpdatePair> next_auto_update(const LauncherApp& app) {
  std::vector<AutoUpdatePair> due;
  for (const AppRow& row : app.apps) {
    // The release is tested first because the version label is dereferenced on the next line.
    if (!known_release(row) || !update_may_be_sent(app, row, app.installs_supported)) continue;
    AutoUpdatePair pair{row.id(), *latest_version_label(row)};
    // The version is part of the key: with 1.2 queued for an app, 1.2 is skipped but 1.3 is due.
    if (!app.auto_update_queue.contains(pair)) due.push_back(std::move(pair));
  }
  return due;
}

void queue_auto_updates(LauncherApp& app) {
  if (!app.installs_supported || !app.settings.auto_update) return;
  for (AutoUpdatePair& pair : next_auto_update(app)) {
    platform::log(platform::LogLevel::Info, log_targets::kApp,
                  "auto-update: queuing update for " + pair.first + " to " + pair.second);
    // The id is copied out first, because the pair is moved into the queue before the request is
    // built.
    std::string id = pair.first;
    app.auto_update_queue.insert(std::move(pair));
    app.backend->submit(native::request::Install{std::move(id), app.profile});
  }

  if (!app.self_update_supported || !app.launcher_release || app.launcher_progress) return;
  AutoUpdatePair launcher{launcher_id(app), model::version_label(*app.launcher_release)};
  if (app.auto_update_queue.contains(launcher)) return;
  platform::log(platform::LogLevel::Info, log_targets::kApp,
                "auto-update: queuing launcher self-update to " + launcher.second);
  app.auto_update_queue.insert(std::move(launcher));
  app.backend->submit(native::request::UpdateLauncher{});
}

}  // namespace tolvane::ui
