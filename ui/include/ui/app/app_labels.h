#pragma once
// The texts a row is shown with: its versions and its status line with a colour role. Every text
// is already translated.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/app/app_row.h"
#include "ui/app/app_state.h"

namespace tolvane::ui {

// The colour role of a status text; the views map it to a Palette colour.
enum class StatusTone : std::uint8_t { Success = 0, Warning = 1, Accent = 2, Muted = 3, Faint = 4 };

struct StatusLabel {
  std::string text;
  StatusTone tone = StatusTone::Faint;

  friend bool operator==(const StatusLabel&, const StatusLabel&) = default;
};

// The latest release's version as shown; none while no release is known.
std::optional<std::string> latest_version_label(const AppRow& row);

// The installed version as shown ("Installed" when it is unreadable); none when not installed.
std::optional<std::string> installed_version_label(const AppRow& row);

// The status text of a state.
StatusLabel status_labels(AppState state, bool installs_supported);

// The English catalog key of the label a failed check is shown with: why the app's download index
// could not be read ("Signature not valid", "Expired", "Not found", "Offline"). Translate with tr.
std::string_view check_failure_key(const AppRow& row);

// The hover text of a status line: why the last download failed for good, else why the last check
// failed; none when neither did.
std::optional<std::string> status_hover_text(const AppRow& row);

// The status text with a running job, a download that failed or paused, or an update that Ostrel delivers laid
// over the state's own text.
StatusLabel job_status_label(const AppRow& row, AppState state, bool installs_supported);

}  // namespace tolvane::ui
