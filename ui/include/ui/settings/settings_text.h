#pragma once
// The settings records as text in the settings notation: the compact form that is stored under
// the key "settings" of the settings file, and its reader.

#include <string>
#include <string_view>

#include "base/result.h"
#include "ui/settings/settings.h"

namespace tolvane::ui {

// The record in the compact form, every field in declared order. Fails only if the notation
// writer does.
Result<std::string> serialize_settings(const Settings& settings);

// Reads a Settings text; absent fields take the defaults, unknown fields are skipped. A failure's
// text begins with the place where reading stopped: "line:col: ".
Result<Settings> deserialize_settings(std::string_view text);

}  // namespace tolvane::ui
