#pragma once
// Installing the program's look into the toolkit: both styles rebuilt from the two Palette records,
// the theme preference set, spacing and text styles applied; and which theme is showing.

#include <cstdint>

#include "ui/widgets/theme.h"

namespace tolvane::ui {

class Gui;
enum class ThemeChoice : std::uint8_t;  // ui/settings/settings.h

// Builds the dark and light visuals, sets the preference and applies the style metrics to both.
// A later change of the system theme needs no new call.
void install_visuals(Gui& gui, ThemePreference preference);
// The same for the settings' theme choice (System, Dark, Light).
void install_visuals(Gui& gui, ThemeChoice choice);

// The theme the toolkit shows now: the preference, the system's theme while following it, else the
// toolkit's fallback. Widgets call it every frame; nothing caches it.
bool current_theme_is_dark(const Gui& gui);

}  // namespace tolvane::ui
