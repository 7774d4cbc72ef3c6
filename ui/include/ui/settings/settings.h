#pragma once
// The user's settings record: how the library is shown, theme and language, the tray, update
// checks and notifications, install preferences and what the user dismissed or hid.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/release.h"
#include "ui/settings/kes_settings.h"
#include "ui/settings/unknown_fields.h"

namespace tolvane::ui {

// The library as a card grid or as a table.
enum class ViewMode : std::uint8_t { Grid, Table };

// Which apps the library lists; All leaves out the hidden ones.
enum class Filter : std::uint8_t { All, Installed, Updates, NotInstalled, Hidden };

// The library's sort key; Suite is the catalog's own order.
enum class SortKey : std::uint8_t { Suite, Name, Status, Installed, Latest, Released };

enum class ThemeChoice : std::uint8_t { System, Dark, Light };

// Whether, and how often, the launcher looks for updates by itself; only Never is told apart.
enum class CheckEvery : std::uint8_t { Hour, FourHours, Day, Never };

// Field order is the written order; `unknown_fields` is not one of the fields.
struct Settings {
  KesSettings kesmark;
  ViewMode view = ViewMode::Grid;
  Filter filter = Filter::All;
  SortKey sort = SortKey::Suite;
  bool sort_descending = false;
  ThemeChoice theme = ThemeChoice::System;
  std::string language = "auto";  // "auto" or the tag of a translation catalog
  bool close_to_tray = true;
  bool show_on_current_desktop = true;
  CheckEvery check_every = CheckEvery::Hour;
  bool auto_update = false;
  bool notify = true;  // desktop notification when an installed app has an update
  bool prereleases = false;
  std::vector<model::PackageKind> preferred_kinds;  // best first; empty: no preference
  std::set<std::string> dismissed_notices;          // ids of dismissed feed notices
  std::map<std::string, std::string> notified;      // app id -> version last announced
  std::optional<std::int64_t> last_check;           // Unix seconds the last check finished
  std::set<std::string> hidden;                     // ids of apps hidden from the library

  // What the stored text held that this program does not know, written back at every save in its
  // place (unknown_fields.h).
  UnknownFields unknown_fields;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// A new record of defaults, the built-in repository included.
Settings default_settings();

}  // namespace tolvane::ui
