#pragma once
// The tray-only loop's saving: with no window there is no framework to save the settings, so
// the loop compares them after every pass and writes the settings file itself when they changed.

#include <filesystem>
#include <functional>
#include <optional>

#include "base/result.h"
#include "ui/settings/settings.h"

namespace tolvane::launcher {

class SettingsFileSaver {
 public:
  using WriteFile = std::function<Result<void>(const std::filesystem::path& path, const ui::Settings& settings)>;

  // `settings` are those in force as the loop starts; without a path nothing is ever written.
  SettingsFileSaver(std::optional<std::filesystem::path> path, ui::Settings settings);
  // The same with the file writer replaceable, for tests.
  SettingsFileSaver(std::optional<std::filesystem::path> path, ui::Settings settings, WriteFile write);

  // Called after each pass of the UI logic. Unchanged settings touch nothing; changed ones are
  // written, a failure logged as a warning, and either way taken as the new last-seen value, so
  // a failed save is tried again only after the next change.
  void after_pass(const ui::Settings& current);

 private:
  std::optional<std::filesystem::path> path_;
  ui::Settings last_seen_;
  WriteFile write_;
};

}  // namespace tolvane::launcher
