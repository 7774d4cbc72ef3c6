#pragma once
// The two bodies of the settings dialog and the controls they are built from: the page of a
// catalog profile (settings_general) and the sectioned page otherwise (settings_sections).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/release.h"
#include "ui/app/launcher_app.h"
#include "ui/app/platform_hooks.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// Language, theme, channel, motion, checks, the download cache (as the dialog keeps it), the
// test-channel line, the repositories, about and This computer. `rtl`: the language is Arabic.
void settings_general(Ui& ui, LauncherApp& app, bool rtl, const DownloadCacheMemory& cache);

// Language, Updates, Installing on Linux, Running in the background, Community and Appearance.
void settings_sections(Ui& ui, LauncherApp& app, const PlatformHooks& hooks);

// The label and its control in one row, or the label above the control when both do not fit.
void settings_row(Ui& ui, std::string_view label, float min_control_width, const std::function<void(Ui&)>& control);

// The drop-downs of the sectioned page; each stores a choice that differs from the value.
void language_combo(Ui& ui, std::string& code, const LanguageCatalog* installed_cjk, bool rtl);
void check_mode_combo(Ui& ui, CheckEvery& every, bool rtl);
void package_kind_combo(Ui& ui, std::optional<model::PackageKind>& kind, bool rtl);

// "Match system", "Dark" and "Light" as one segmented control.
void theme_selector(Ui& ui, ThemeChoice& theme, bool rtl);

// A check box without text and its label after it, both showing `hover` as their hover text;
// true when the click changed the value.
bool settings_switch(Ui& ui, std::string_view id, bool& value, std::string_view label, bool rtl,
                     std::string_view hover = {});

}  // namespace tolvane::ui
