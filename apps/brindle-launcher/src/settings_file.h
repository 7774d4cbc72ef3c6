#pragma once
// The settings file: the application's storage, one map from keys to texts in the settings
// notation, kept in the roaming application-data folder. The Settings record lives under the key
// "settings"; the window keeps its own entries (geometry, GUI memory) beside it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "native/store/store.h"
#include "ui/settings/settings.h"
#include "ui/settings/text_map.h"

namespace tolvane::launcher {

inline constexpr std::string_view kSettingsKey = "settings";

// {roaming}/"com.kesmark.tolvane"/"data"/"storage.txt".
std::filesystem::path settings_path_under(const std::filesystem::path& roaming_folder);

// The settings file of this user; none when the system has no roaming application-data folder,
// and then nothing is read or written.
std::optional<std::filesystem::path> settings_path();

// The largest settings file read. A real one holds a few kilobytes; reading and parsing a huge one
// would hold the window up for a long time, so it is refused and left as it is.
inline constexpr std::uintmax_t kMaxSettingsFileBytes = 4 * 1024 * 1024;

// What reading the settings file found.
struct StorageRead {
  enum class Outcome {
    Read,        // `entries` holds the file's map
    Missing,     // no file: the storage starts empty
    Unreadable,  // no access, held by another program, not a file, not UTF-8 or too large: leave
                 // the file alone
    Malformed,   // not one map of texts: the storage starts empty
  };
  Outcome outcome = Outcome::Missing;
  ui::TextMap entries;
  std::string error;  // Unreadable and Malformed: "{path}: {reason}"
  std::string bytes;  // Read and Malformed: the file's bytes, for a copy kept before it is replaced
};

StorageRead read_storage_file(const std::filesystem::path& path);

// The Settings record the file holds under "settings", read field by field.
struct StoredSettings {
  // None when there is no file, no such entry, or a file that cannot be read or is not one map.
  std::optional<ui::Settings> settings;
  // Part of the record did not read (a value this program does not know, one cut short):
  // "{path}: settings at line:col: reason". Those fields are at their defaults in `settings`.
  std::optional<std::string> unread;
  // With `unread`, or a Malformed file: the file's bytes, for the copy kept before it is replaced.
  std::string bytes;
  StorageRead::Outcome storage = StorageRead::Outcome::Missing;  // what reading the file found
  std::string error;                                             // Unreadable and Malformed: "{path}: {reason}"
};
StoredSettings read_stored_settings(const std::filesystem::path& path);

// Writes the whole storage in the pretty layout (CRLF line ends, four-space indent) through a
// temporary sibling that is then renamed over the file, so the file is always whole.
Result<void> write_storage_file(const std::filesystem::path& path, const ui::TextMap& entries);
// The same with the final rename replaceable, for tests.
Result<void> write_storage_file(const std::filesystem::path& path, const ui::TextMap& entries,
                                const native::ReplaceFile& replace);

// Puts the compact Settings text under "settings". Should encoding fail, nothing is set and an
// error is logged.
void store_settings(ui::TextMap& storage, const ui::Settings& settings);

// What saving the settings did.
struct SettingsWrite {
  enum class Outcome {
    Written,          // the file holds the settings
    ReplacedDamaged,  // a malformed file was copied aside byte for byte, then replaced
    ReplacedUnread,   // a file whose settings did not all read was copied aside the same way, then replaced
    FileKept,         // the file cannot be read, so it was left as it is and nothing was saved
    Failed,           // writing failed; the old file is intact
  };
  Outcome outcome = Outcome::Written;
  // ReplacedDamaged, ReplacedUnread: the kept copy's path; FileKept: "{path}: {reason}"; Failed:
  // the error.
  std::string detail;

  bool saved() const {
    return outcome == Outcome::Written || outcome == Outcome::ReplacedDamaged || outcome == Outcome::ReplacedUnread;
  }
};

// Rewrites the settings file with `settings` under "settings", keeping every other entry. A
// missing file is created; a malformed one is first kept beside it ("storage.txt.bad", as the
// install records are) and then replaced, with a warning; one that cannot be read is left as it
// is, so a passing lock never wipes the stored entries. A file whose settings do not all read is
// kept the same way before the settings are written over it (ReplacedUnread). Either copy that was
// already kept, at the start, gives Written. When no copy can be kept, the file is left as it is
// too.
SettingsWrite write_settings_file(const std::filesystem::path& path, const ui::Settings& settings);

}  // namespace tolvane::launcher
