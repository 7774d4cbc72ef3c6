#pragma once
// The settings file: the application's storage, one map from keys to texts in the settings
// notation, kept in the roaming application-data folder. The Settings record lives under the key
// "settings"; the window keeps its own entries (geometry, GUI memory) beside it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "native/store/store.h"
#include "base/result.h"
#include "ui/settings/settings.h"
#include "ui/settings/text_map.h"

namespace tolvane::launcher {

inline constexpr std::string_view kSettingsKey = "settings";
inline constexpr std::string_view kSettingsFileLogTarget = "tolvane::settings_file";

// {roaming}/"com.kesmark.tolvane"/"data"/"storage.txt".
std::filesystem::path settings_path_under(const std::filesystem::path& roaming_folder);

// The settings file of this user; none when the system has no roaming application-data folder,
// and then nothing is read or written.
std::optional<std::filesystem::path> settings_path();

// What reading the settings file found.
struct StorageRead {
  enum class Outcome {
    Read,        // `entries` holds the file's map
    Missing,     // no file: the storage starts empty
    Unreadable,  // no access, held by another program, not a file or not UTF-8: leave the file alone
    Malformed,   // not one map of texts: the storage starts empty
  };
  Outcome outcome = Outcome::Missing;
  ui::TextMap entries;
  std::string error;  // Unreadable and Malformed: "{path}: {reason}"
};

StorageRead read_storage_file(const std::filesystem::path& path);

// Writes the whole storage in the pretty layout (CRLF line ends, four-space indent) through a
// temporary sibling that is then renamed over the file, so the file is always whole.
Result<void> write_storage_file(const std::filesystem::path& path, const ui::TextMap& entries);
// The same with the final rename replaceable, for tests.
Result<void> write_storage_file(const std::filesystem::path& path, const ui::TextMap& entries,
                                const native::ReplaceFile& replace);

// Puts the compact Settings text under "settings". Should encoding fail, nothing is set and an
// error is logged.
void store_settings(ui::TextMap& storage, const ui::Settings& settings);

// Rewrites the settings file with `settings` under "settings", keeping every other entry. A
// missing file is created; a malformed one is replaced (with a warning); one that cannot be read
// is left as it is and its reason returned, so a passing lock never wipes the stored entries.
Result<void> write_settings_file(const std::filesystem::path& path, const ui::Settings& settings);

}  // namespace tolvane::launcher
