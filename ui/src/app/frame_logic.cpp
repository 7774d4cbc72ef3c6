#include "ui/app/frame_logic.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/repository_list.h"
#include "model/brand_profile.h"
#include "model/release_display.h"
#include "model/version.h"
#include "ui/app/app_state.h"
#include "ui/app/auto_updates.h"
#include "ui/app/backend_event_handler.h"
#include "ui/app/check_schedule.h"
#include "ui/app/sent_repositories.h"
#include "ui/i18n/language.h"
#include "ui/i18n/message_template.h"

namespace tolvane::ui {
namespace {

using NotifiedVersions = decltype(Settings::notified);

struct Announcement {
  // The app's entry in the profile: its id and name stay valid, as profiles are never freed.
  const model::ProfileApp* app;
  std::string version;
  NotifiedVersions::iterator place;  // the app's entry in `notified`, else the one after where it goes
  bool recorded;                     // `place` is the app's entry
};

// The language the window shows (English while a language's CJK face is missing), so that
// toasts, the tray and desktop notifications never speak another one.
void follow_language(const LauncherApp& app, const FrameEnvironment& frame) {
  const LanguageCatalog* chosen = language_by_code(app.settings.language);
  if (chosen == nullptr) chosen = frame.system_language != nullptr ? frame.system_language : &system_language();
  set_language(shown_language(
      *chosen, [&](const LanguageCatalog& language) { return app.load_cjk_face && app.load_cjk_face(language); }));
}

void send_repositories(LauncherApp& app) {
  std::vector<feed::RepositoryConfig>& repositories = app.settings.kesmark.repositories;
  feed::normalize_repositories(repositories);
  std::vector<SentRepository> sent = sent_repository_form(repositories);
  const std::optional<std::vector<SentRepository>>& stored = app.memory.sent_repositories;
  if (stored && stored->size() == sent.size() && repositories_equal(sent, *stored)) return;
  app.memory.sent_repositories = std::move(sent);
  app.backend->submit(native::request::SetRepositories{repositories});
}

void send_install_preferences(LauncherApp& app) {
  native::InstallPreferences wanted{app.settings.preferred_kinds, app.settings.kesmark.keep_installers,
                                    app.settings.prereleases};
  if (app.sent_install_preferences == wanted) return;
  app.sent_install_preferences = wanted;
  app.backend->submit(native::request::SetInstallPreferences{std::move(wanted.preferred_kinds), wanted.keep_installers,
                                                             wanted.prereleases});
}

void rescan(LauncherApp& app, std::int64_t now) {
  app.last_scan_at = now;
  app.backend->submit(native::request::ScanInstalled{});
}

void follow_focus(LauncherApp& app, const FrameEnvironment& frame, std::int64_t now) {
  const bool focused = frame.focused.value_or(true);
  if (focused && !app.focused) {
    app.focused = true;
    if (now - app.last_scan_at > kFocusRescanAfter) rescan(app, now);
    return;
  }
  app.focused = focused;
  if (now - app.last_scan_at >= kRescanInterval) rescan(app, now);
}

// Also the sooner retry after a failed check.
void scheduled_check(LauncherApp& app, bool catalog_override, std::int64_t now) {
  if (!check_interval(app, catalog_override) || app.refresh_running) return;
  const std::optional<std::int64_t> due = next_check_at(app, catalog_override);
  if (!due || now >= *due) app.backend->submit(native::request::Refresh{false});
}

// Per row, the app's entry in `notified`, else the entry after where it goes: one walk through the
// map beside the rows in id order. An id below the one before it (the order is stale) is looked up.
std::vector<NotifiedVersions::iterator> notified_places(LauncherApp& app) {
  NotifiedVersions& notified = app.settings.notified;
  std::vector<NotifiedVersions::iterator> places(app.apps.size(), notified.end());
  auto place = notified.begin();
  std::string_view previous;
  for (const std::size_t i : app.rows_by_id.of(app.apps)) {
    const std::string& id = app.apps[i].id();
    if (id < previous) place = notified.lower_bound(id);
    while (place != notified.end() && place->first < id) ++place;
    places[i] = place;
    previous = id;
  }
  return places;
}

std::vector<Announcement> new_update_versions(LauncherApp& app, bool catalog_override) {
  std::vector<Announcement> taken;
  const std::vector<NotifiedVersions::iterator> places = notified_places(app);
  NotifiedVersions& notified = app.settings.notified;
  for (std::size_t i = 0; i < app.apps.size(); ++i) {
    const AppRow& row = app.apps[i];
    if (app.settings.hidden.count(row.id()) != 0) continue;
    if (app_state(row, app.platform_os, app.platform_arch, app.installs_supported) != AppState::UpdateAvailable)
      continue;
    const model::Release* release = known_release(row);
    if (release == nullptr) continue;
    std::string version =
        catalog_override ? model::release_version_text(*row.app, *release) : model::version_label(*release);
    // The place found is where the new version is recorded.
    const auto place = places[i];
    const bool recorded = place != notified.end() && place->first == row.id();
    if (recorded && place->second == version) continue;
    taken.push_back({row.app, std::move(version), place, recorded});
  }
  return taken;
}

void announce(const std::vector<Announcement>& taken, const PlatformHooks& hooks) {
  if (!hooks.notify_desktop) return;
  if (taken.size() == 1) {
    hooks.notify_desktop(
        fill_placeholders(tr("{name} {v} is available"), {{"name", taken[0].app->name}, {"v", taken[0].version}}),
        std::string(tr("Open Tolvane to update.")));
    return;
  }
  // Measured first, so that the list is written into one buffer.
  std::size_t length = 0;
  for (const Announcement& entry : taken) length += entry.app->name.size() + entry.version.size() + 3;
  std::string body;
  body.reserve(length);
  for (const Announcement& entry : taken) {
    if (!body.empty()) body += ", ";
    body += entry.app->name;
    body += ' ';
    body += entry.version;
  }
  hooks.notify_desktop(
      tr_plural(current_language(), taken.size(), "{n} update is available", "{n} updates are available"), body);
}

void after_changes(LauncherApp& app, const PlatformHooks& hooks, bool catalog_override) {
  std::vector<Announcement> taken = new_update_versions(app, catalog_override);
  if (!taken.empty() && app.settings.notify) announce(taken, hooks);
  // Recorded with notifications off too, so that turning them on later announces nothing old.
  for (Announcement& entry : taken) {
    if (entry.recorded) {
      entry.place->second = std::move(entry.version);
    } else {
      app.settings.notified.try_emplace(entry.place, entry.app->id)->second = std::move(entry.version);
    }
  }
  if (app.settings.auto_update) queue_auto_updates(app);
}

}  // namespace

void update_frame(LauncherApp& app, const FrameEnvironment& frame, const PlatformHooks& hooks) {
  // The one reading of the profile in force for the whole frame: a catalog that the refresh thread
  // installs meanwhile is seen from the next frame on.
  app.profile = model::active_profile();
  follow_language(app, frame);
  const bool catalog_override = app.profile->catalog_override;
  if (catalog_override) send_repositories(app);
  send_install_preferences(app);

  if (!app.started) {
    app.started = true;
    // The signed channel's findings are not kept between runs: under the catalog a start within
    // the check interval would show every app unchecked until the next check, so a start checks
    // unless the user turned the checks off.
    const bool refresh = !catalog_override || check_interval(app, true);
    if (refresh) app.backend->submit(native::request::Refresh{false});
    // The list kept from the last run is read as the list is sent, above, and comes with this
    // frame's events; a refresh may bring one later, and is waited for a while.
    app.catalog_wait_until = frame.input_time + (refresh ? kFirstCatalogWaitSeconds : 0.0);
  }

  const std::int64_t now = app.backend->unix_now();
  if (app.last_scan_at == 0) app.last_scan_at = now;
  follow_focus(app, frame, now);
  scheduled_check(app, catalog_override, now);

  bool changed = false;
  std::vector<native::BackendEvent> events = app.backend->take_events();
  // Any event may touch a row, whatever it answers; what the views keep of the rows starts again.
  if (!events.empty()) ++app.rows_generation;
  for (native::BackendEvent& event : events) {
    changed = handle_backend_event(app, frame.input_time, std::move(event)) || changed;
  }
  if (app.awaiting_catalog && frame.input_time >= app.catalog_wait_until) app.awaiting_catalog = false;
  if (changed) after_changes(app, hooks, catalog_override);

  if (app.quit_requested) {
    app.quit_requested = false;
    if (hooks.request_quit) hooks.request_quit();
  }
  if (frame.repaint_after) {
    double wait = kIdleRepaintSeconds;
    // A toast leaves at its expiry, not at the next minute's repaint.
    if (const std::optional<double> expiry = earliest_toast_expiry(app.toasts)) {
      wait = std::clamp(*expiry - frame.input_time, 0.0, wait);
    }
    if (app.awaiting_catalog) wait = std::clamp(app.catalog_wait_until - frame.input_time, 0.0, wait);
    frame.repaint_after(wait);
  }
}

}  // namespace tolvane::ui
