/*
 * Installs the program's look in the toolkit. The dark and the light style are both filled
 * whatever the preference, so a later switch of theme finds its style ready.
 */
#include "ui/settings/settings.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {

void install_visuals(Gui& gui, ThemePreference preference) {
  gui.style_for(true).visuals = build_visuals(kDarkPalette);
  gui.style_for(false).visuals = build_visuals(kLightPalette);
  gui.set_theme_preference(preference);
  apply_style_metrics(gui.style_for(true));
  apply_style_metrics(gui.style_for(false));
}

void install_visuals(Gui& gui, ThemeChoice choice) {
  switch (choice) {
    case ThemeChoice::Dark:
      return install_visuals(gui, ThemePreference::Dark);
    case ThemeChoice::Light:
      return install_visuals(gui, ThemePreference::Light);
    case ThemeChoice::System:
      // System leaves the switch and uses the call below it.
      break;
  }
  install_visuals(gui, ThemePreference::System);
}

bool current_theme_is_dark(const Gui& gui) { return gui.dark(); }

}  // namespace tolvane::ui
