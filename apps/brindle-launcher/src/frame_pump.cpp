/*
 * Gathers, once a frame, what the window should do. sync_tray updates the app, then collects
 * actions from other instances' requests, the tray's messages and the platform's quit flag, in
 * that order, and returns them for the caller to carry out. The tray's texts are refreshed on the
 * way, with the last language and tooltip kept in TrayParts.
 */
#include "frame_pump.h"

#include <algorithm>

#include "log_targets.h"
#include "model/brand_profile.h"
#include "native/app_helpers/shell.h"
#include "platform/log.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::launcher {

namespace {

// Window changes are only queued in actions; refreshes and web addresses are handled on the spot.
// Quit is queued here even while a job runs, unlike a quit from another instance.
void handle_tray_messages(UiHost& host, TrayParts& parts, std::vector<WindowAction>& actions) {
  for (const TrayMessage& message : parts.tray_messages.take_all()) {
    switch (message.kind) {
      case TrayMessageKind::Toggle:
        actions.push_back(WindowAction::Toggle);
        break;
      case TrayMessageKind::Show:
        actions.push_back(WindowAction::Show);
        break;
      case TrayMessageKind::CheckForUpdates:
        if (host.app) host.app->request_refresh();
        break;
      case TrayMessageKind::OpenUrl:
        if (Result<void> opened = native::open_web_address(message.url); !opened) {
          platform::log(platform::LogLevel::Warn, log_targets::kProgram,
                        "couldn't open " + message.url + ": " + opened.error());
        }
        break;
      case TrayMessageKind::Quit:
        // Taking the flag back tells the quit watchdog that the UI has the quit.
        if (host.tray.quit_slot && host.tray.quit_slot->quit_pending)
          host.tray.quit_slot->quit_pending->exchange(false);
        actions.push_back(WindowAction::Quit);
        break;
    }
  }
}

void sync_tray_texts(UiHost& host, TrayParts& parts) {
  const ui::LanguageCatalog& catalog = ui::current_language();
  ui::ensure_parsed(catalog);
  // Menu texts are set again only when the language code differs from the one last applied.
  if (catalog.code != parts.menu_language) {
    for (const TrayMenuText& text : parts.menu_texts) {
      // A text without a translation falls back to its source wording.
      const std::string_view translated = ui::tr_in(catalog, text.source).value_or(text.source);
      // Items the profile leaves out of the menu answer with an error; their texts stay known.
      (void)parts.tray_icon->set_item_text(text.item_id, translated);
    }
    parts.menu_language = std::string(catalog.code);
  }
  // Without an app the count is 0, which gives the plain launcher name as tooltip.
  const std::size_t updates = host.app ? host.app->updates_available() : 0;
  // The tray's own frame: one reading of the profile for its texts.
  const model::ProfileSnapshot snapshot = model::active_profile();
  const model::BrandProfile& profile = *snapshot;
  const std::string tooltip = updates >= 1
                                  ? ui::tr_plural(catalog, updates, profile.tray_updates_one, profile.tray_updates_many)
                                  : profile.launcher.name;
  // The comparison spares the tray icon a call on frames where the text is unchanged.
  if (tooltip != parts.last_tooltip) {
    (void)parts.tray_icon->set_tooltip(tooltip);
    parts.last_tooltip = tooltip;
  }
}

}  // namespace

// Folds a frame's requests into at most one action: a Quit anywhere in the list decides for all of
// them, and while a job runs it becomes Show.
std::optional<WindowAction> instance_action(const std::vector<native::InstanceRequest>& requests, bool job_running) {
  if (requests.empty()) return std::nullopt;
  const bool quit = std::find(requests.begin(), requests.end(), native::InstanceRequest::Quit) != requests.end();
  // A newer launcher waits for the port; with a job running, the user decides when to quit.
  return quit && !job_running ? WindowAction::Quit : WindowAction::Show;
}

std::vector<WindowAction> sync_tray(UiHost& host, RepaintScheduler& context) {
  // The app updates first, so the job check and the update count below read its state of this
  // frame.
  if (host.app) host.app->update_frame(context);
  std::vector<WindowAction> actions;
  std::vector<native::InstanceRequest> requests;
  while (std::optional<native::InstanceRequest> request = host.instance_requests.try_receive())
    requests.push_back(*request);
  // With no app there is no job to protect, so a quit request goes through.
  if (std::optional<WindowAction> action = instance_action(requests, host.app && host.app->job_running())) {
    actions.push_back(*action);
  }
  if (host.tray.parts) {
    handle_tray_messages(host, *host.tray.parts, actions);
    sync_tray_texts(host, *host.tray.parts);
  }
  // The flag is cleared as it is read, so one request yields one Quit rather than one each frame.
  if (host.hooks.quit_requested) {
    host.hooks.quit_requested = false;
    actions.push_back(WindowAction::Quit);
  }
  return actions;
}

}  // namespace tolvane::launcher
