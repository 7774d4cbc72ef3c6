#include "settings_file_saver.h"

#include <utility>

#include "platform/log.h"
#include "settings_file.h"

namespace tolvane::launcher {

SettingsFileSaver::SettingsFileSaver(std::optional<std::filesystem::path> path, ui::Settings settings)
    : SettingsFileSaver(std::move(path), std::move(settings), write_settings_file) {}

SettingsFileSaver::SettingsFileSaver(std::optional<std::filesystem::path> path, ui::Settings settings, WriteFile write)
    : path_(std::move(path)), last_seen_(std::move(settings)), write_(std::move(write)) {}

void SettingsFileSaver::after_pass(const ui::Settings& current) {
  if (current == last_seen_) return;
  if (path_) {
    if (const Result<void> written = write_(*path_, current); !written) {
      platform::log(platform::LogLevel::Warn, "tolvane", "couldn't save the settings: " + written.error());
    }
  }
  last_seen_ = current;
}

}  // namespace tolvane::launcher
