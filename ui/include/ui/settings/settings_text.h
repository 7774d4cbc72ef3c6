#pragma once
// The settings records as text in the settings notation: the compact form that is stored under
// the key "settings" of the settings file, and its reader.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "ui/settings/settings.h"

namespace tolvane::ui {

// The record in the compact form, every field in declared order, each followed by the unknown
// fields kept after it. Fails only if the notation writer does.
Result<std::string> serialize_settings(const Settings& settings);

// Reads a Settings text; absent fields take the defaults, fields of names this program does not
// know are kept in the records' unknown fields. A failure's text begins with the place where
// reading stopped: "line:col: ".
Result<Settings> deserialize_settings(std::string_view text);

// What a Settings text gives when read field by field.
struct SettingsDecoding {
  // Every field that reads. A value the reader does not take (an unknown name, an integer out of
  // range, a value of another form) leaves its one field at the default; where the text cannot be
  // followed any further (cut short, nested too deep), the fields from there on keep theirs.
  Settings settings;
  // The first failure, "line:col: message"; none when the whole text read.
  std::optional<std::string> problem;
};
SettingsDecoding decode_settings(std::string_view text);

}  // namespace tolvane::ui
