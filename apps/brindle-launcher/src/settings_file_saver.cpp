#include "settings_file_saver.h"

#include <algorithm>
#include <utility>

#include "log_targets.h"
#include "platform/log.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::launcher {

namespace {

constexpr std::string_view kUnreadableKind = "unreadable";

// What kind of failure a failed write is: the system's reason, the last bracketed part of the
// writer's error ("couldn't write {temporary} (No space left on device)"), so that the new name
// each temporary file takes does not make every retry news.
std::string failure_kind(const std::string& error) {
  std::string kind = "failed: ";
  const std::size_t open = error.rfind(" (");
  if (open != std::string::npos && error.ends_with(')')) {
    kind.append(error, open + 2, error.size() - open - 3);
  } else {
    kind += error;
  }
  return kind;
}

}  // namespace

std::string Notice::text() const {
  std::vector<ui::Placeholder> pairs;
  pairs.reserve(fields.size());
  for (const auto& [name, value] : fields) pairs.emplace_back(name, value);
  return ui::fill_placeholders(ui::tr(english), pairs);
}

Notice unread_settings_notice(const std::string& copy) {
  return {
      "Some settings could not be read, so they are back at their defaults. A copy of the settings file is kept "
      "as {path}.",
      {{"path", copy}}};
}

Notice damaged_settings_notice(const std::string& copy) {
  return {"The settings file was damaged, so the settings started over. A copy of it is kept as {path}.",
          {{"path", copy}}};
}

Notice unreadable_settings_notice(const std::string& reason) {
  return {"The settings file can't be read, so changes to the settings won't be saved ({reason}).",
          {{"reason", reason}}};
}

Notice failed_save_notice(const std::string& reason) {
  return {"The settings couldn't be saved, so Tolvane will try again ({reason}).", {{"reason", reason}}};
}

SettingsFileSaver::SettingsFileSaver(std::optional<std::filesystem::path> path, ui::Settings saved, WriteFile write)
    : path_(std::move(path)), saved_(std::move(saved)), write_(std::move(write)) {}

void SettingsFileSaver::told_already(SettingsWrite::Outcome refusal) {
  if (refusal == SettingsWrite::Outcome::FileKept) told_.insert(std::string(kUnreadableKind));
}

void SettingsFileSaver::tell_once(const std::string& kind, Notice notice, const Tell& tell) {
  if (!tell || told_.contains(kind)) return;
  told_.insert(kind);
  tell(std::move(notice));
}

void SettingsFileSaver::after_pass(const ui::Settings& current, Clock::time_point now, const Tell& tell) {
  if (unchanged(current)) return;
  if (retry_at_ && now < *retry_at_) return;
  save(current, now, tell);
}

void SettingsFileSaver::save_now(const ui::Settings& current, Clock::time_point now, const Tell& tell) {
  if (unchanged(current)) return;
  save(current, now, tell);
}

bool SettingsFileSaver::unchanged(const ui::Settings& current) {
  if (current != saved_) return false;
  // Also when changed back to what the file holds: nothing waits to be saved then.
  retry_at_.reset();
  retry_delay_ = kFirstRetryDelay;
  return true;
}

void SettingsFileSaver::save(const ui::Settings& current, Clock::time_point now, const Tell& tell) {
  if (!path_) {
    saved_ = current;
    return;
  }
  const SettingsWrite written = write_(*path_, current);
  if (written.saved()) {
    if (retry_at_) platform::log(platform::LogLevel::Info, log_targets::kProgram, "saved the settings after all");
    saved_ = current;
    retry_at_.reset();
    retry_delay_ = kFirstRetryDelay;
    told_.clear();
    logged_.clear();
    if (written.outcome == SettingsWrite::Outcome::ReplacedDamaged) {
      if (tell) tell(damaged_settings_notice(written.detail));
    } else if (written.outcome == SettingsWrite::Outcome::ReplacedUnread) {
      if (tell) tell(unread_settings_notice(written.detail));
    }
    return;
  }
  // Not saved: the same change is tried again after the delay, which grows with each failure.
  retry_at_ = now + retry_delay_;
  const auto delay = std::chrono::duration_cast<std::chrono::seconds>(retry_delay_);
  retry_delay_ = std::min<Clock::duration>(retry_delay_ * 2, kLongestRetryDelay);
  const bool unreadable = written.outcome == SettingsWrite::Outcome::FileKept;
  const std::string kind = unreadable ? std::string(kUnreadableKind) : failure_kind(written.detail);
  const std::string line =
      "couldn't save the settings: " + written.detail + "; trying again in " + std::to_string(delay.count()) + " s";
  // Each kind of failure is news once; its retries are not.
  const bool news = logged_.insert(kind).second;
  platform::log(news ? platform::LogLevel::Warn : platform::LogLevel::Debug, log_targets::kProgram, line);
  tell_once(kind, unreadable ? unreadable_settings_notice(written.detail) : failed_save_notice(written.detail), tell);
}

}  // namespace tolvane::launcher
