#pragma once
// Saving the settings file for the whole run, in the window and in the tray-only loop: the saver
// keeps the settings last saved, writes the file when the current ones differ, and tries a failed
// save again on a back-off until one succeeds. It also holds what the user is told about the
// file.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "settings_file.h"
#include "ui/settings/settings.h"

namespace tolvane::launcher {

// A text for the user: its English catalog source and the values of its placeholders, translated
// where it is shown, so that it speaks the language the window shows then.
struct Notice {
  std::string english;
  std::vector<std::pair<std::string, std::string>> fields;  // placeholder name (no braces), value

  // In the current language, the placeholders filled in.
  std::string text() const;

  friend bool operator==(const Notice&, const Notice&) = default;
};

// Some stored settings did not read, and a copy of the file was kept at `copy`.
Notice unread_settings_notice(const std::string& copy);
// The file was not one map; a copy of it was kept at `copy`.
Notice damaged_settings_notice(const std::string& copy);
// The file cannot be read (`reason`: "{path}: {why}"), so it is left as it is.
Notice unreadable_settings_notice(const std::string& reason);
// Writing the file failed (`reason`: what failed and the system's text).
Notice failed_save_notice(const std::string& reason);

// The first retry of a failed save comes this long after it; each further one waits twice as
// long, at most kLongestRetryDelay.
inline constexpr std::chrono::seconds kFirstRetryDelay{1};
inline constexpr std::chrono::seconds kLongestRetryDelay{30};

class SettingsFileSaver {
 public:
  using Clock = std::chrono::steady_clock;
  using WriteFile = std::function<SettingsWrite(const std::filesystem::path& path, const ui::Settings& settings)>;
  // Shows the user a notice (the window's toast); empty where nobody can see one.
  using Tell = std::function<void(Notice notice)>;

  // `saved`: the settings in force as the run's first window opens, which the file holds; without
  // a path nothing is ever written.
  SettingsFileSaver(std::optional<std::filesystem::path> path, ui::Settings saved,
                    WriteFile write = write_settings_file);

  // After a pass of the UI logic: writes the settings when they differ from those last saved,
  // unless a failed save waits for its retry (`now` before retry_at()).
  void after_pass(const ui::Settings& current, Clock::time_point now, const Tell& tell);
  // The same whatever the back-off: the window's saves, whose schedule follows the back-off
  // (retry_at()), and the last one as the program quits.
  void save_now(const ui::Settings& current, Clock::time_point now, const Tell& tell);

  // Whether `current` differs from what the file holds: a save would write it.
  bool unsaved(const ui::Settings& current) const { return current != saved_; }

  // When a failed save is tried again; none while no save has failed since the last one that
  // went through. The settings count as saved only once a save has gone through.
  std::optional<Clock::time_point> retry_at() const { return retry_at_; }

  // The user was told of this refusal already (the unreadable file, as the first window opened):
  // the saves it refuses tell nothing more until one goes through.
  void told_already(SettingsWrite::Outcome refusal);

 private:
  // Whether `current` is what the file holds; a retry waiting is dropped then.
  bool unchanged(const ui::Settings& current);
  void save(const ui::Settings& current, Clock::time_point now, const Tell& tell);
  // Shows `notice` once for each `kind` until a save goes through; where nobody can see it, it
  // stays to be told.
  void tell_once(const std::string& kind, Notice notice, const Tell& tell);

  std::optional<std::filesystem::path> path_;
  ui::Settings saved_;
  WriteFile write_;
  std::optional<Clock::time_point> retry_at_;
  Clock::duration retry_delay_ = kFirstRetryDelay;
  std::set<std::string> told_;    // kinds of failure told since the last save that went through
  std::set<std::string> logged_;  // kinds of failure warned of since then
};

}  // namespace tolvane::launcher
