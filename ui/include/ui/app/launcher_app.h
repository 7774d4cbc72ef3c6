#pragma once
// The window's whole application state, built once when the window opens and kept until the
// program ends: the settings, the backend, one row per app, what the feeds delivered, toasts, the
// open dialog, the details drawer and the bookkeeping the frame logic and drawing share.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "feed/machine_profile.h"
#include "model/brand_profile.h"
#include "model/notice.h"
#include "model/release.h"
#include "native/download/download.h"
#include "native/jobs/backend_state.h"
#include "native/runtime/backend_events.h"
#include "platform/environment.h"
#include "ui/app/about_state.h"
#include "ui/app/add_repository_state.h"
#include "ui/app/app_row.h"
#include "ui/app/app_search.h"
#include "ui/app/backend_seam.h"
#include "ui/app/library_facts.h"
#include "ui/app/sent_repositories.h"
#include "ui/app/toasts.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/settings/settings.h"

namespace tolvane::ui {

// The one open modal dialog.
namespace dialog {
struct LauncherUpdate {
  model::Release release;  // the offered release
  friend bool operator==(const LauncherUpdate&, const LauncherUpdate&) = default;
};
struct ReleaseNotes {
  std::string app_id;
  friend bool operator==(const ReleaseNotes&, const ReleaseNotes&) = default;
};
struct Uninstall {  // asks to confirm the uninstall
  std::string app_id;
  friend bool operator==(const Uninstall&, const Uninstall&) = default;
};
struct Settings {
  bool show_computer = false;  // scrolls to "This computer" (Tools menu) until it is at the top
  friend bool operator==(const Settings&, const Settings&) = default;
};
struct About {
  friend bool operator==(const About&, const About&) = default;
};
}  // namespace dialog
using Dialog =
    std::variant<dialog::LauncherUpdate, dialog::ReleaseNotes, dialog::Uninstall, dialog::Settings, dialog::About>;

// One picture of an app's details page in the screenshot cache.
namespace picture {
struct Pending {  // asked for, no answer yet
  friend bool operator==(const Pending&, const Pending&) = default;
};
struct Loaded {
  std::shared_ptr<const std::string> bytes;  // shared read-only with the image loader
  friend bool operator==(const Loaded&, const Loaded&) = default;
};
struct Failed {
  std::string error;
  friend bool operator==(const Failed&, const Failed&) = default;
};
}  // namespace picture
using PictureState = std::variant<picture::Pending, picture::Loaded, picture::Failed>;
using PictureKey = std::pair<std::string, std::string>;  // app id, picture name

// The last DownloadCacheState with the input time it arrived at.
struct DownloadCacheMemory {
  native::event::DownloadCacheState state;
  double received_at = 0.0;
};

// What the toolkit keeps in its temporary memory for the run (never saved), under these ids.
struct UiMemory {
  std::optional<std::vector<SentRepository>> sent_repositories;  // "kesmark-sent-repositories"
  std::optional<AddRepositoryState> add_repository;              // "kesmark-add-repository"
  std::optional<DownloadCacheMemory> download_cache;             // "kesmark-download-cache-state"
  std::optional<AboutState> about;                               // "kesmark-about-state"
};

// An app id and the version text an automatic update was asked for.
using AutoUpdatePair = std::pair<std::string, std::string>;

struct LauncherApp {
  // The profile this frame reads: taken when the state is built and again at the start of each
  // frame's logic and when the frame installs a catalog, and handed to everything the frame does.
  model::ProfileSnapshot profile;
  Settings settings;
  std::unique_ptr<Backend> backend;
  std::string reveal_label;  // "Show in Explorer", "Show in Finder" or "Show in Files"
  bool installs_supported = true;
  bool self_update_supported = false;
  std::uint8_t platform_os = 0;  // HostPlatform bytes
  std::uint8_t platform_arch = 0;
  bool unsigned_test_channel = false;  // unsigned channel documents are accepted: a warning is shown

  std::vector<AppRow> apps;                 // one per app of the active profile, in its order
  mutable AppRowIndex row_index;            // finds rows of `apps` by id; a cache the views may use
  AppRowIdOrder rows_by_id;                 // the frame logic's walk of `apps` beside the settings' maps
  std::uint64_t rows_generation = 0;        // moved on each time the frame logic applies backend events
  mutable LibraryFactsCache library_facts;  // what the views read of every row; see library_facts()
  std::vector<model::Notice> feed_notices;  // announcements, shown as banners
  std::vector<model::Notice> feed_alerts;
  std::optional<model::Release> launcher_release;             // a newer launcher; cleared only by Dismiss
  std::optional<native::DownloadProgress> launcher_progress;  // the launcher's own update job
  std::optional<feed::Profile> computer_report;
  std::optional<std::int64_t> github_limit_until;  // Unix seconds; none = not limited
  std::uint8_t worst_status = 255;                 // of the last refresh; 255 = none yet
  std::uint32_t failed_checks = 0;                 // checks in a row in which an app's check failed
  std::optional<std::int64_t> check_retry_at;      // Unix seconds; the sooner check after a failed one
  std::map<PictureKey, PictureState> pictures;
  std::optional<Dialog> dialog;
  std::string search_query;
  // The search over the apps, with its index kept between frames; a cache, so the views that read
  // the app may ask it.
  mutable AppSearch app_search;
  std::vector<Toast> toasts;               // oldest first, at most four
  std::optional<std::string> details_app;  // the app whose details drawer is asked for
  std::optional<std::string> drawer_app;   // the app the drawer shows, also while it slides out
  std::size_t picture_index = 0;
  bool lightbox_open = false;
  std::optional<native::InstallPreferences> sent_install_preferences;
  std::set<AutoUpdatePair> auto_update_queue;  // updates already asked for automatically
  std::int64_t last_scan_at = 0;               // Unix seconds of the last rescan asked for; 0 = never
  bool started = false;                        // the first frame's logic has run
  bool focused = true;
  bool refresh_running = false;
  bool awaiting_catalog = false;    // LauncherSetup::await_first_catalog, until the first list or refresh end
  double catalog_wait_until = 0.0;  // input time at which awaiting_catalog ends at the latest
  bool quit_requested = false;      // the launcher's own update was handed to the installer
  const LanguageCatalog* font_language = nullptr;  // whose CJK face is installed; null = none
  // The CJK face the app names need, as the frame last read them ahead of drawing them: the rows of
  // one generation.
  struct CjkScan {
    std::optional<std::uint64_t> rows_generation;
    CjkFontNeed need = CjkFontNeed::None;
  } cjk_names;
  // Finds and adds the system's CJK face for a language (LauncherSetup::load_cjk_face); unset: none.
  std::function<bool(const LanguageCatalog& language)> load_cjk_face;
  bool visuals_applied = false;
  std::optional<ThemeChoice> applied_theme;
  std::optional<bool> applied_reduce_motion;
  bool system_motion_reduced = false;
  double next_motion_poll = 0.0;  // input time of the next question for the motion preference

  UiMemory memory;  // what the toolkit keeps for the run in its temporary memory
};

// What building the state needs besides the backend and the settings.
struct LauncherSetup {
  platform::EnvironmentLookup environment = platform::environment_variable;
  // The language followed when the settings name none that exists.
  std::function<const LanguageCatalog&()> system_language;
  // Finds and adds the system's CJK face for a language that needs one; false when there is none.
  std::function<bool(const LanguageCatalog& language)> load_cjk_face;
  // Registers the font families (with the CJK face of the language passed, or none) and the
  // image loaders.
  std::function<void(const LanguageCatalog* cjk_language)> install_fonts;
  // Under a catalog profile, the library lists no app until the first repository list (the one
  // kept from the last run, or a fresh one) has come, so that the built-in list never shows
  // before it; the program sets it, frame tests of a ready library need not.
  bool await_first_catalog = false;
};

// The state for the window: language and fonts, the backend's facts, one fresh row per app of the
// active profile, the unsigned-channel switch and, on the first run under a catalog profile,
// every current app marked as seen.
LauncherApp new_launcher_app(std::unique_ptr<Backend> backend, Settings settings, const LauncherSetup& setup = {});

// One fresh row per app of the profile, in its order.
std::vector<AppRow> profile_rows(const model::ProfileSnapshot& profile);

// The id of the launcher's own jobs and releases.
const std::string& launcher_id(const LauncherApp& app);

}  // namespace tolvane::ui
