#pragma once
// The small status texts of an app's card ("New", the repository's name, "No longer listed",
// "Not supported by this Tolvane version") and the seen timer that retires "New" once the card
// has been on screen for a second.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "model/brand_profile.h"
#include "ui/app/app_row.h"
#include "ui/app/launcher_app.h"

namespace tolvane::ui {

struct CardBadges {
  bool is_new = false;
  std::optional<std::string> repository;  // the name of a repository other than the built-in one
  bool delisted = false;
  bool unsupported_source = false;
  friend bool operator==(const CardBadges&, const CardBadges&) = default;
};

// The badges of a card, in drawing order: "New", repository, no longer listed, unsupported source.
// The repository's name is its Arabic one in Arabic; its id when no configured repository has it.
CardBadges card_badges_for(const LauncherApp& app, const AppRow& row);
// The same from the app's catalog product the caller holds (null when it has none).
CardBadges card_badges_for(const LauncherApp& app, const AppRow& row, const model::RepositoryProduct* product);

// First and last input time (seconds) at which a card was drawn while eligible.
struct SeenTimes {
  double first = 0.0;
  double last = 0.0;
  friend bool operator==(const SeenTimes&, const SeenTimes&) = default;
};
// The toolkit's temporary memory "kesmark-card-seen-times": seen key -> times; never saved.
using SeenTimesMemory = std::map<std::string, SeenTimes, std::less<>>;
inline constexpr std::string_view kSeenTimesMemoryId = "kesmark-card-seen-times";

inline constexpr double kSeenAfterSeconds = 1.0;
inline constexpr double kSeenGapSeconds = 0.25;
inline constexpr double kSeenRepaintSeconds = 0.1;

// The timer runs only in the "all", "new" and category views, with no dialog and no details
// drawer open, for a card inside the visible area.
bool seen_timer_eligible(const LauncherApp& app, bool card_visible);

enum class SeenStep {
  Idle,     // not timed: not eligible, or already seen
  Waiting,  // timed, not a full second yet: ask for a repaint in 100 ms
  Seen,     // a full second: the seen key goes into the settings
};

// One frame of the timer for one card; `timed` = eligible and unseen. A gap of more than 0.25 s
// since the card was last drawn starts the second again; a card that is not timed is forgotten.
SeenStep advance_seen_timer(SeenTimesMemory& memory, std::string_view key, bool timed, double now);

}  // namespace tolvane::ui
