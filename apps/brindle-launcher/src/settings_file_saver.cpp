#include "settings_file_saver.h"

#include <utility>

#include "log_targets.h"
#include "platform/log.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::launcher {

std::string unread_settings_notice(const std::string& copy) {
  return ui::fill_placeholders(
      ui::tr("Some settings could not be read, so they are back at their defaults. A copy of the settings file is "
             "kept as {path}."),
      {{"path", copy}});
}

SettingsFileSaver::SettingsFileSaver(std::optional<std::filesystem::path> path, ui::Settings settings, Tell tell)
    : SettingsFileSaver(std::move(path), std::move(settings), write_settings_file, std::move(tell)) {}

SettingsFileSaver::SettingsFileSaver(std::optional<std::filesystem::path> path, ui::Settings settings, WriteFile write,
                                     Tell tell)
    : path_(std::move(path)), last_seen_(std::move(settings)), write_(std::move(write)), tell_(std::move(tell)) {}

void SettingsFileSaver::tell(std::string_view english, std::string_view name, const std::string& value) {
  if (tell_) tell_(ui::fill_placeholders(ui::tr(english), {{name, value}}));
}

void SettingsFileSaver::after_pass(const ui::Settings& current) {
  if (current == last_seen_) return;
  last_seen_ = current;
  if (!path_) return;
  const SettingsWrite written = write_(*path_, current);
  switch (written.outcome) {
    case SettingsWrite::Outcome::Written:
      told_file_kept_ = false;
      break;
    case SettingsWrite::Outcome::ReplacedDamaged:
      told_file_kept_ = false;
      tell("The settings file was damaged, so the settings started over. A copy of it is kept as {path}.", "path",
           written.detail);
      break;
    case SettingsWrite::Outcome::ReplacedUnread:
      told_file_kept_ = false;
      if (tell_) tell_(unread_settings_notice(written.detail));
      break;
    case SettingsWrite::Outcome::FileKept:
      if (told_file_kept_) break;
      told_file_kept_ = true;
      platform::log(platform::LogLevel::Warn, log_targets::kProgram,
                    "couldn't save the settings: " + written.detail + "; changes will not be saved");
      tell("The settings file can't be read, so changes to the settings won't be saved ({reason}).", "reason",
           written.detail);
      break;
    case SettingsWrite::Outcome::Failed:
      platform::log(platform::LogLevel::Warn, log_targets::kProgram, "couldn't save the settings: " + written.detail);
      break;
  }
}

}  // namespace tolvane::launcher
