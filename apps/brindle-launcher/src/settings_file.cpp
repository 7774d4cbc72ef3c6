/*
 * Reads and writes the settings file, a text map in which the settings are one entry among
 * possible others. read_storage_file sorts what it finds into outcomes, and the start-up read and
 * the save both act on these. A save reads the file again, replaces the settings entry and writes
 * the whole map back, so the other entries of a map that reads are carried over. Bytes that did
 * not read in full are replaced only once a copy of them exists.
 */
#include "settings_file.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "application_id.h"
#include "base/ascii.h"
#include "base/trim.h"
#include "base/utf8.h"
#include "log_targets.h"
#include "platform/known_folders.h"
#include "platform/log.h"
#include "platform/path_text.h"
#include "ui/settings/settings_text.h"

namespace tolvane::launcher {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileName = "storage.txt";

std::string located(const fs::path& path, std::string_view reason) {
  std::string text = platform::path_text(path);
  text += ": ";
  text += reason;
  return text;
}

// No bytes are passed on, because a file with this outcome is neither copied nor replaced.
StorageRead unreadable(const fs::path& path, std::string_view reason) {
  return StorageRead{StorageRead::Outcome::Unreadable, {}, located(path, reason), {}};
}

Result<std::string> storage_text(const ui::TextMap& entries) {
  return ui::write_text_map(entries, ui::PrettyLayout{"\r\n", "    ", " "});
}

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace

fs::path settings_path_under(const fs::path& roaming_folder) {
  return roaming_folder / platform::utf8_path(kApplicationId) / "data" / platform::utf8_path(kFileName);
}

std::optional<fs::path> settings_path() {
  Result<fs::path> roaming = platform::roaming_app_data_folder();
  if (!roaming) return std::nullopt;
  return settings_path_under(*roaming);
}

StorageRead read_storage_file(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // Tested before `ec`, which a missing file may set too; the other way round, a start without a
  // file would be reported as an unreadable one.
  if (status.type() == fs::file_type::not_found) return StorageRead{};
  if (ec) return unreadable(path, ec.message());
  if (status.type() != fs::file_type::regular) return unreadable(path, "not a file");
  // A failed size query doesn't refuse the file; the attempt to open it below decides.
  if (const std::uintmax_t size = fs::file_size(path, ec); !ec && size > kMaxSettingsFileBytes) {
    return unreadable(path, "larger than 4 MiB, far more than a settings file holds");
  }

  // The stream gives no reason when it fails, so errno is used. Clearing it first keeps an older
  // error out of the message, and EIO stands in when nothing was set.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return unreadable(path, errno_text(errno != 0 ? errno : EIO));
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return unreadable(path, errno_text(errno != 0 ? errno : EIO));
  // Counted as unreadable and not as malformed, so a save leaves the file alone instead of
  // replacing it.
  if (!is_valid_utf8(bytes)) return unreadable(path, "not UTF-8 text");

  Result<ui::TextMap> entries = ui::read_text_map(bytes);
  // The raw bytes go along with both outcomes from here on, so that a caller can keep an exact
  // copy of the file.
  if (!entries)
    return StorageRead{StorageRead::Outcome::Malformed, {}, located(path, entries.error()), std::move(bytes)};
  return StorageRead{StorageRead::Outcome::Read, std::move(entries).value(), {}, std::move(bytes)};
}

StoredSettings read_stored_settings(const fs::path& path) {
  StorageRead stored = read_storage_file(path);
  StoredSettings read;
  read.storage = stored.outcome;
  read.error = std::move(stored.error);
  if (stored.outcome == StorageRead::Outcome::Malformed) read.bytes = std::move(stored.bytes);
  if (stored.outcome != StorageRead::Outcome::Read) return read;
  const auto text = stored.entries.find(std::string(kSettingsKey));
  // A map without a settings entry still counts as read: the result has no settings and no
  // problem, and the caller stays with its defaults.
  if (text == stored.entries.end()) return read;
  ui::SettingsDecoding decoded = ui::decode_settings(text->second);
  // What did decode is passed on even when there is a problem; `unread` then says where, and the
  // bytes follow for the copy.
  read.settings = std::move(decoded.settings);
  if (decoded.problem) {
    read.unread = located(path, "settings at " + *decoded.problem);
    read.bytes = std::move(stored.bytes);
  }
  return read;
}

Result<void> write_storage_file(const fs::path& path, const ui::TextMap& entries, const native::ReplaceFile& replace) {
  // The text is complete before the file is touched, so a map that can't be written as text leaves
  // the old file in place.
  const Result<std::string> text = storage_text(entries);
  if (!text) return make_error(text.error());
  return native::write_atomic(path, *text, replace);
}

Result<void> write_storage_file(const fs::path& path, const ui::TextMap& entries) {
  const Result<std::string> text = storage_text(entries);
  if (!text) return make_error(text.error());
  return native::write_atomic(path, *text);
}

void store_settings(ui::TextMap& storage, const ui::Settings& settings) {
  Result<std::string> text = ui::serialize_settings(settings);
  // On failure the map is left as it was, with any earlier settings entry still in it.
  if (!text) {
    platform::log(platform::LogLevel::Error, log_targets::kSettingsFile,
                  "couldn't encode the settings: " + text.error());
    return;
  }
  storage.insert_or_assign(std::string(kSettingsKey), std::move(text).value());
}

SettingsWrite write_settings_file(const fs::path& path, const ui::Settings& settings) {
  // Read afresh for each save, so entries that changed in the file since the start are carried
  // over and not put back to older values.
  StorageRead stored = read_storage_file(path);
  // Keeps its default unless this save makes a new copy, so a caller is told of a copy once and
  // not at every save.
  SettingsWrite done;
  switch (stored.outcome) {
    case StorageRead::Outcome::Read: {
      const auto text = stored.entries.find(std::string(kSettingsKey));
      // Without a settings entry, or with one that decodes in full, the write loses nothing and
      // needs no copy.
      if (text == stored.entries.end()) break;
      const std::optional<std::string> problem = ui::decode_settings(text->second).problem;
      if (!problem) break;
      // Values a newer program wrote, or the rest of a record cut short: the user may want them back.
      const std::string unread = located(path, "settings at " + *problem);
      const Result<native::KeptCopy> kept = native::keep_bad_copy(path, stored.bytes);
      if (!kept)
        return SettingsWrite{SettingsWrite::Outcome::FileKept,
                             unread + "; couldn't keep a copy (" + kept.error() + ")"};
      if (!kept->earlier) {
        platform::log(platform::LogLevel::Warn, log_targets::kSettingsFile,
                      unread + "; kept a copy as " + platform::path_text(kept->path));
        done = SettingsWrite{SettingsWrite::Outcome::ReplacedUnread, platform::path_text(kept->path)};
      }
      break;
    }
    case StorageRead::Outcome::Missing:
      break;
    case StorageRead::Outcome::Unreadable:
      return SettingsWrite{SettingsWrite::Outcome::FileKept, std::move(stored.error)};
    case StorageRead::Outcome::Malformed: {
      // The user's repositories, keys and the window's entries may still be in there.
      const Result<native::KeptCopy> kept = native::keep_bad_copy(path, stored.bytes);
      if (!kept) {
        return SettingsWrite{SettingsWrite::Outcome::FileKept,
                             stored.error + "; couldn't keep a copy (" + kept.error() + ")"};
      }
      if (kept->earlier) {
        // Kept and told as the window opened.
        platform::log(platform::LogLevel::Info, log_targets::kSettingsFile,
                      stored.error + "; replacing it, a copy is kept as " + platform::path_text(kept->path));
      } else {
        platform::log(platform::LogLevel::Warn, log_targets::kSettingsFile,
                      stored.error + "; kept a copy as " + platform::path_text(kept->path));
        done = SettingsWrite{SettingsWrite::Outcome::ReplacedDamaged, platform::path_text(kept->path)};
      }
      // The new file holds the settings entry alone; whatever else the damaged file held is now
      // only in the copy.
      stored.entries.clear();
      break;
    }
  }
  store_settings(stored.entries, settings);
  // A failed write takes precedence over `done`: even when a copy was made just above, the caller
  // gets the reason for the failure.
  if (Result<void> written = write_storage_file(path, stored.entries); !written) {
    return SettingsWrite{SettingsWrite::Outcome::Failed, written.error()};
  }
  return done;
}

}  // namespace tolvane::launcher
