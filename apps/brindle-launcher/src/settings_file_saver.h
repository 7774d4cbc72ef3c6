#pragma once
// Saving the settings file after each pass of the UI logic, in the window and in the tray-only
// loop: the saver compares the settings with those last seen and writes the file itself when they
// changed.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "settings_file.h"
#include "ui/settings/settings.h"

namespace tolvane::launcher {

// What the user is told when some stored settings did not read and a copy of the file was kept at
// `copy`: translated, the copy's path filled in.
std::string unread_settings_notice(const std::string& copy);

class SettingsFileSaver {
 public:
  using WriteFile = std::function<SettingsWrite(const std::filesystem::path& path, const ui::Settings& settings)>;
  // Shows the user a translated text (the window's toast); empty where nobody can see one.
  using Tell = std::function<void(std::string text)>;

  // `settings` are those in force as the loop starts; without a path nothing is ever written.
  SettingsFileSaver(std::optional<std::filesystem::path> path, ui::Settings settings, Tell tell = {});
  // The same with the file writer replaceable, for tests.
  SettingsFileSaver(std::optional<std::filesystem::path> path, ui::Settings settings, WriteFile write, Tell tell);

  // Called after each pass of the UI logic. Unchanged settings touch nothing; changed ones are
  // written, a failure logged as a warning, and either way taken as the new last-seen value, so
  // a failed save is tried again only after the next change. A damaged file that was replaced, or
  // one whose settings did not all read, is told once; so is a file that cannot be read, whose later refusals stay
  // quiet until a save succeeds.
  void after_pass(const ui::Settings& current);

 private:
  void tell(std::string_view english, std::string_view name, const std::string& value);

  std::optional<std::filesystem::path> path_;
  ui::Settings last_seen_;
  WriteFile write_;
  Tell tell_;
  bool told_file_kept_ = false;
};

}  // namespace tolvane::launcher
