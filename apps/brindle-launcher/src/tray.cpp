/*
 * Turns the active profile and current language into a tray menu and splits the result: items go
 * to the icon, links to the menu handler, texts to the kept record. The handlers send into a
 * message queue whose receiver is stored beside the icon.
 */
#include "tray.h"

#include "application_id.h"
#include "log_targets.h"
#include "model/brand_profile.h"
#include "platform/log.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::launcher {

namespace {

constexpr const char* kTooltip = "Tolvane";

}  // namespace

void build_tray(TrayHost& tray, PlatformHooks& hooks, const TraySlot& slot, const TrayIconFactory& factory,
                QuitWatchdog watchdog) {
  tray.tray_built = true;
  tray.quit_slot = slot;
  const auto fail = [&](const std::string& error) {
    platform::log(platform::LogLevel::Warn, log_targets::kProgram, "no tray icon: " + error);
    // Taken from `parts` rather than set to false, so a failure after an earlier success still
    // reports the existing icon.
    hooks.has_tray = tray.parts.has_value();
  };

  // One reading of the profile for every text and address.
  const model::ProfileSnapshot snapshot = model::active_profile();
  const model::BrandProfile& profile = *snapshot;
  TrayMenu menu = tray_menu(profile, ui::current_language());
  Result<RgbaImage> image = tray_icon_image();
  if (!image) return fail(image.error());

  TrayMessageReceiver messages;
  platform::TrayIconSetup setup{std::string(kApplicationId), profile.launcher.name, kTooltip, std::move(*image),
                                std::move(menu.items)};
  // Both senders must be taken before `messages` is moved into `parts`.
  platform::TrayIconHandlers handlers{
      TrayClickHandler(messages.sender(), slot),
      TrayMenuHandler(messages.sender(), std::move(menu.links), slot, std::move(watchdog))};
  Result<std::unique_ptr<platform::TrayIcon>> icon = factory(std::move(setup), std::move(handlers));
  if (!icon) return fail(icon.error());

  // Assigned only past both failure exits, so a failed call leaves earlier `parts` untouched.
  tray.parts = TrayParts{std::move(messages), std::move(*icon), std::move(menu.texts), {}, {}};
  hooks.has_tray = true;
}

}  // namespace tolvane::launcher
