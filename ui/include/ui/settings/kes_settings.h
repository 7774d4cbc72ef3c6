#pragma once
// The brand part of the user's settings: the repository list, the navigation pane, the choice of
// automatic checks and a few switches of the settings page.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "feed/repository_list.h"
#include "ui/settings/unknown_fields.h"

namespace tolvane::ui {

// How often the UI looks for updates by itself under a profile built from a repository catalog.
enum class AutoCheck : std::uint8_t { Off, Daily, Weekly };

struct KesSettings {
  AutoCheck automatic_checks = AutoCheck::Daily;
  bool keep_installers = false;  // keep downloaded installers after installing
  bool reduce_motion = false;
  std::vector<feed::RepositoryConfig> repositories;  // built-in entry first once normalized
  bool navigation_visible = true;
  std::uint16_t navigation_width = 230;     // logical units of the window framework
  std::string selected_navigation = "all";  // key of the selected navigation row
  std::set<std::string> seen_apps;          // ids already shown; ascending byte order
  bool seen_initialized = false;            // false until seen_apps was first filled: no app counts as new

  // Not fields of the stored text: what it held that this program does not know, written back at
  // every save (unknown_fields.h). Those of the repository entries go by the entry's id, so that
  // they follow their entry when the list is reordered and leave with it when it is removed; of
  // entries that share an id, the first one's are kept.
  UnknownFields unknown_fields;
  std::map<std::string, UnknownFields> unknown_repository_fields;

  friend bool operator==(const KesSettings&, const KesSettings&) = default;
};

// The defaults, with the built-in repository as the only entry.
KesSettings default_kes_settings();

}  // namespace tolvane::ui
