// The sectioned settings page: Language, Updates, Installing on Linux, Running in the background,
// Community and Appearance.

#include <string>

#include "model/asset_choice.h"
#include "ui/app/auto_updates.h"
#include "ui/app/toasts.h"
#include "ui/i18n/language.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/kes_about/about.h"
#include "ui/views/settings_page.h"
#include "ui/views/settings_page_model.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/text.h"

namespace tolvane::ui {

namespace {

// An unset callback counts as having no face, so callers need not test it first.
bool has_cjk_face(const LauncherApp& app, const LanguageCatalog& language) {
  return app.load_cjk_face && app.load_cjk_face(language);
}

void caption(Ui& ui, std::string_view text) {
  ui.add_space({0.0f, 14.0f});
  mono_label(ui, text, palette_for(ui.dark()).text_faint);
  ui.add_space({0.0f, 6.0f});
}

// The text starts at the reading side: the right edge in right-to-left layouts, otherwise the
// left.
void hint(Ui& ui, std::string_view text, float size, Colour colour, bool rtl) {
  bidi_label_coloured(ui, text, rtl, {size, "proportional"}, colour, rtl ? BidiAlign::Right : BidiAlign::Left);
}

void language_section(Ui& ui, LauncherApp& app, bool rtl) {
  // The drop-down edits a copy, so comparing it with the setting afterwards shows whether the user
  // picked another language.
  std::string chosen = app.settings.language;
  settings_row(ui, tr("Language"), 180.0f, [&](Ui& row) { language_combo(row, chosen, app.font_language, rtl); });
  if (chosen != app.settings.language) {
    app.settings.language = chosen;
    // The choice is stored as picked, and only the language on display is resolved: a code without
    // a catalog, such as one for automatic, falls back to the system language. shown_language then
    // gets the face test to decide with.
    const LanguageCatalog& wanted = language_for_setting(chosen, system_language());
    set_language(shown_language(wanted, [&](const LanguageCatalog& l) { return has_cjk_face(app, l); }));
  }
  // Read again after a possible change, so the warning matches the new choice in the same drawing.
  // It tests the stored choice, not the language on display, which may differ when the face is
  // missing.
  const LanguageCatalog& stored = language_for_setting(app.settings.language, system_language());
  if (stored.cjk_fonts != CjkFontNeed::None && !has_cjk_face(app, stored)) {
    hint(ui, kNoCjkFontWarning, 12.0f, palette_for(ui.dark()).warning, rtl);
  }
}

void updates_section(Ui& ui, LauncherApp& app, bool rtl) {
  caption(ui, tr("Updates"));
  CheckEvery every = app.settings.check_every;
  settings_row(ui, tr("Check for updates"), 150.0f, [&](Ui& row) { check_mode_combo(row, every, rtl); });
  app.settings.check_every = every;
  // The order matters. Without install support the switch is not drawn at all; the switch then
  // reports a click, and the setting is read last, after the switch has updated it. Updates are
  // therefore queued once when the user turns it on, not on every drawing while it stays on.
  if (app.installs_supported &&
      settings_switch(ui, "auto-update", app.settings.auto_update, tr("Automatically download and install updates"),
                      rtl) &&
      app.settings.auto_update) {
    queue_auto_updates(app);
  }
  settings_switch(ui, "notify", app.settings.notify, tr("Notify me when an installed app has an update"), rtl);
  settings_switch(ui, "prereleases", app.settings.prereleases,
                  tr("Include pre-releases (betas and release candidates)"), rtl);
}

void linux_section(Ui& ui, LauncherApp& app, bool rtl) {
  if (!app.installs_supported || app.platform_os != static_cast<std::uint8_t>(model::HostOs::Linux)) return;
  caption(ui, tr("Installing on Linux"));
  std::vector<model::PackageKind>& kinds = app.settings.preferred_kinds;
  // The setting is a list, but the drop-down handles one kind: the front entry is the choice, and
  // an empty list means the system package.
  std::optional<model::PackageKind> kind = kinds.empty() ? std::nullopt : std::optional{kinds.front()};
  settings_row(ui, tr("Install new apps as"), 210.0f, [&](Ui& row) { package_kind_combo(row, kind, rtl); });
  // Choosing Deb stores a list with just Deb; choosing the recommended entry stores an empty list.
  kinds = kind ? std::vector<model::PackageKind>{*kind} : std::vector<model::PackageKind>{};
  hint(ui, tr("Updates always use the format an app was installed with."), 12.0f, palette_for(ui.dark()).text_muted,
       rtl);
}

void background_section(Ui& ui, LauncherApp& app, const PlatformHooks& hooks, bool rtl, double now) {
  if (!app.installs_supported) return;
  caption(ui, tr("Running in the background"));
  // Each platform hook may be unset, so it is tested before it is called; a missing hook hides its
  // switch.
  if (hooks.tray_available && hooks.tray_available()) {
    settings_switch(ui, "close-to-tray", app.settings.close_to_tray,
                    tr("Keep running in the tray when the window is closed"), rtl);
  }
  if (hooks.supports_current_desktop && hooks.supports_current_desktop()) {
    settings_switch(ui, "current-desktop", app.settings.show_on_current_desktop,
                    tr("Show the window on the current desktop"), rtl,
                    tr("When on, opening the launcher from the menu bar brings its window to the desktop you're on. "
                       "When off, macOS switches you to the desktop the window was on."));
  }
  // The login item is not kept in the app settings. Its state is asked for on each drawing, so
  // after a failed change the switch shows the real state again.
  const LoginItemState login = hooks.login_item_state ? hooks.login_item_state() : LoginItemState::Unknown;
  if (login == LoginItemState::Unknown) return;
  bool wanted = login == LoginItemState::On;
  // The switch flips the local copy, and `wanted` then holds the requested state. Without a setter
  // the click changes nothing.
  if (settings_switch(ui, "login-item", wanted, tr("Start Tolvane when I log in"), rtl) && hooks.set_login_item) {
    // Success needs no message because the next query shows it; a failure puts the error text into
    // the toast.
    if (const Result<void> done = hooks.set_login_item(wanted); !done) {
      push_catalog_toast(app.toasts, now, "Couldn't change the login item: {e}", true, {{"e", done.error()}});
    }
  }
}

void community_section(Ui& ui, const model::BrandProfile& profile, bool rtl) {
  caption(ui, tr("Community"));
  hint(ui, tr("Questions, ideas and news from the Kesmark team"), ui.style().font(TextStyle::Body).size,
       palette_for(ui.dark()).text_muted, rtl);
  ui.add_space({0.0f, 6.0f});
  community_links(ui, profile);
}

void appearance_section(Ui& ui, LauncherApp& app, bool rtl) {
  caption(ui, tr("Appearance"));
  ThemeChoice theme = app.settings.theme;
  ui.row(rtl, [&](Ui& row) { theme_selector(row, theme, rtl); });
  app.settings.theme = theme;
}

}  // namespace

namespace {

// The direction is read once, before language_section can change the language, so all sections of
// one drawing are laid out the same way.
void settings_sections_body(Ui& ui, LauncherApp& app, const PlatformHooks& hooks) {
  const bool rtl = interface_is_arabic();
  language_section(ui, app, rtl);
  updates_section(ui, app, rtl);
  linux_section(ui, app, rtl);
  background_section(ui, app, hooks, rtl, ui.gui().now());
  community_section(ui, *app.profile, rtl);
  appearance_section(ui, app, rtl);
}

}  // namespace

void settings_sections(Ui& ui, LauncherApp& app, const PlatformHooks& hooks) {
  ui.column(interface_is_arabic(), [&](Ui& column) { settings_sections_body(column, app, hooks); });
}

}  // namespace tolvane::ui
