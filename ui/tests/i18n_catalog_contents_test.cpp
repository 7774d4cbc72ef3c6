// The shipped catalogs: every catalog parses cleanly and carries every text the interface asks
// for (also every text the code's sources look up), and every translation keeps the placeholders
// of its English source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "testsupport/paths.h"
#include "testsupport/temp_dir.h"
#include "ui/i18n/catalog_parser.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
namespace {

// English sources every catalog translates.
const std::vector<std::string_view> kCommonSources = {
    // The names screen readers give the window's parts and the controls that share a text.
    "Header",
    "Menu bar",
    "Toolbar",
    "Navigation",
    "Library",
    "Status bar",
    "Notifications",
    "More actions for {name}",
    "Product page for {name}",
    // The built-in profile's trademark notice, which the about page shows translated.
    "Kesmark, Vellum and Tolvane are trademarks of Kesmark Software Ltd.",
    // The card's controls as a screen reader names them, each with its app, and the filter's group.
    "{name}: {state}",
    "Install {name}",
    "Retry install of {name}",
    "Update {name} to {version}",
    "Retry update of {name} to {version}",
    "Open {name}",
    "Resume download of {name}",
    "Check {name} for updates",
    "Download {name} for {os}",
    "Pause download of {name}",
    "Cancel download of {name}",
    "Discard download of {name}",
    "Cancel installing {name}",
    "Filter",
    "A new version is available. Would you like to relaunch with the updated version?",
    "All",
    "All releases",
    "App",
    "App details",
    "Appearance",
    "Apps on this computer",
    "Apps you can install",
    "Apps you hid",
    "Ascending",
    "Auto",
    "Automatically",
    "Automatically download and install updates",
    "Available",
    "Available to install",
    "Cancel",
    "Cancel download",
    "Cancel update",
    "Check for updates",
    "Check for Updates",
    "Check failed {ago}",
    "Check failed {ago} · {next}",
    "Checked {ago}",
    "Checked {ago} · using {sources}",
    "Checking for updates…",
    "Checking…",
    "Classic apps",
    "Click to enlarge",
    "Click to reverse the order",
    "Click to sort by this column",
    "Close",
    "Close (Esc)",
    "Coming soon",
    "Community",
    "Couldn't change the login item: {e}",
    "Couldn't check for updates: {f}",
    "Couldn't download: {f}",
    "Dark",
    "Debian package (.deb)",
    "Descending",
    "Discard download",
    "Disk image (.dmg)",
    "Dismiss",
    "Done",
    "Download",
    "Download again",
    "Download cancelled",
    "Download failed",
    "Download for {os}",
    "Download paused",
    "Downloading",
    "Downloading {done} of {total}",
    "Downloading…",
    "Downloads for {platform}",
    "Downloads the new version, replaces this one and opens it again",
    "Enlarge picture",
    "Every Vellum app",
    "Features",
    "Flatpak bundle",
    "Full changelog",
    "GitHub",
    "GitHub repository",
    "Grid",
    "Hidden Apps",
    "Hide App",
    "Include pre-releases (betas and release candidates)",
    "Install",
    "Install cancelled",
    "Install cancelled. The download is kept for the next try.",
    "Install new apps as",
    "Installed",
    "installed",
    "Installed apps with a newer version",
    "Installed version",
    "Installed · latest {latest}",
    "Installed · up to date",
    "Installer (.msi)",
    "Installing for {platform}",
    "Installing on Linux",
    "Installing, then restarting…",
    "Installing…",
    "Join the Discord",
    "Join the Kesmark community on Discord",
    "just now",
    "Keep running in the tray when the window is closed",
    "Language",
    "Later",
    "Latest",
    "Latest release",
    "Latest version",
    "Launcher",
    "Learn more",
    "Light",
    "link",
    "Loading pictures…",
    "Loading Tolvane…",
    "Match system",
    "Maximize",
    "Minimize",
    "Name",
    "NEW",
    "New",
    "New apps",
    "Newest release",
    "Next picture (→)",
    "No apps match",
    "No downloads for this system",
    "No notes were published with this release.",
    "No release published yet",
    "Not available",
    "Not available here",
    "Not checked yet",
    "Not installed",
    "Notify me when an installed app has an update",
    "Offline",
    "OK",
    "Only when I ask",
    "Open",
    "Open link",
    "Open on GitHub",
    "Open Source Tools for Creatives, Makers, and Builders",
    "Open Tolvane to update.",
    "Pause download",
    "Pictures couldn't be loaded. Reopen this page to try again.",
    "Platforms",
    "Portable (.zip)",
    "Previous picture (←)",
    "Questions, ideas and news from the Kesmark team",
    "Quit Tolvane",
    "Reconnecting…",
    "Reinstall",
    "Release notes",
    "Released",
    "Released {date}",
    "Releases",
    "Removing…",
    "Restore",
    "Resume",
    "Resume download",
    "Retry install",
    "Retry update to {version}",
    "RPM package (.rpm)",
    "Running in the background",
    "Search apps",
    "Settings",
    "Show apps as a table",
    "Show apps as cards",
    "Show in Explorer",
    "Show in Files",
    "Show in Finder",
    "Show the window on the current desktop",
    "Show Tolvane",
    "Sort",
    "Start Tolvane when I log in",
    "Status",
    "Stop waiting; the update can be started again later",
    "Suite order",
    "System package (recommended)",
    "Table",
    "Tarball (.tar.gz)",
    "The app will be moved to the Trash. Your documents and settings stay.",
    "The app will be removed. Your documents and settings stay.",
    "The download is still here. It's checked again, then installed.",
    "These notes weren't fetched (GitHub's request limit was reached). They're on the release page.",
    "Unhide App",
    "Uninstall",
    "Uninstall cancelled",
    "Uninstall {name}?",
    "Uninstall…",
    "Update",
    "Update 1 app",
    "Update all ({count})",
    "Update and restart",
    "Update available",
    "Update cancelled",
    "Update failed",
    "Update paused",
    "Update to {v}",
    "Updates",
    "Updates always use the format an app was installed with.",
    "Updating…",
    "Verifying checksum…",
    "Verifying…",
    "Version",
    "Version {latest}",
    "Version {version}",
    "Version {version} installed",
    "Waiting for another app…",
    "Waiting for other installs…",
    "Website",
    "What's new",
    "When on, opening the launcher from the menu bar brings its window to the desktop you're on. When off, macOS "
    "switches you to the desktop the window was on.",
    "Windows will remove it like any installed program. Your documents and settings stay.",
    "Kesmark",
    "Kesmark Desktop",
    "Kesmark on GitHub",
    "Kesmark on {name}",
    "Tolvane",
    "Tolvane {version}",
    "Tolvane {version} is available.",
    "yesterday",
    "Your system's package manager will remove it, and may ask for your password. Your documents and settings stay.",
    "{a} and {b}",
    "{done} downloaded",
    "{done} of {total}",
    "{done} of {total} downloaded",
    "{installed} installed · latest {latest}",
    "{month} {day}, {year}",
    "{name} details",
    "{name} icon",
    "{name} {version}",
    "{name} {v} is available",
    "{version} installed → {latest} released",
    "⊞  Grid",
    "☰  Table",
    "🔍  Search apps",
    // Why the add-repository window refuses a verified repository.
    "This repository claims the built-in repository's place and can't be added.",
    "This repository's id is not valid, so it can't be added.",
    "Tolvane keeps at most 15 repositories besides the built-in one. Remove one to add another.",
    // Menus, navigation pane, settings page, repositories, about page and machine report.
    "1 new app: {apps}",
    "About",
    "About Tolvane",
    "Add repository",
    "Add repository…",
    "All apps",
    "All categories",
    "Alpha",
    "Alpha is free today. Installable builds appear here after they are published and verified. Availability varies by "
    "product and platform.",
    "Apps",
    "Back",
    "Back to About",
    "Beta",
    "Build blocked",
    "Build warning",
    "Expired",
    "Not found",
    "Signature not valid",
    "Check for updates automatically",
    "Check for Tolvane updates",
    "Clear cache",
    "Copy machine report",
    "Copy report",
    "Core",
    "Creative Studio",
    "Daily",
    "Detecting this computer…",
    "Download cache folder",
    "Download, install and update every Kesmark Desktop app",
    "Downloads are active; cache clearing is unavailable.",
    "Ed25519 public key (base64, 32 bytes)",
    "Enabled",
    "Engineering",
    "Fetch and verify",
    "File",
    "Help",
    "Hidden",
    "Keep installers after installing",
    "Layout",
    "List",
    "Loading…",
    "More apps",
    "Move repository down",
    "Move repository up",
    "Navigation pane",
    "Never refreshed",
    "No longer listed",
    "Not supported by this Tolvane version",
    "Off",
    "Open downloads folder",
    "Open-source licences",
    "Pilot",
    "Platform",
    "Product conflicts — an earlier repository takes priority:",
    "Product page",
    "Productivity",
    "Quit",
    "Reduce motion",
    "Refresh",
    "Refresh catalog",
    "Refresh downloads the latest app lists from enabled repositories.",
    "Release notes of the selected app",
    "Remove",
    "Repositories",
    "Repository URL (HTTPS)",
    "Search apps…",
    "Security",
    "Signature checks are bypassed for local testing. Do not use this channel for normal installs.",
    "Source repository",
    "Stable — not available yet",
    "System",
    "The cache action could not be completed.",
    "The computer report could not be read.",
    "The repository could not be added.",
    "Theme",
    "Third-party notices",
    "This computer",
    "This computer…",
    "This public key will be pinned for future refreshes.",
    "This repository has already been added.",
    "Tools",
    "Unsigned test channel",
    "Unsigned test channel switch: active",
    "Unsigned test channel switch: inactive",
    "Update all",
    "Update available — open Ostrel to update",
    "Update channel",
    "Updates available",
    "Verified repository",
    "Verifying repository…",
    "View",
    "Weekly",
    "Windows, macOS, Linux (when builds are available)",
    "Kesmark Community",
    "Kesmark downloads",
    "Tolvane product page",
    "{count} new apps: {apps}",
    "Visit kesmark.com",
    "Visit www.kesmark.com",
    "Discord",
    "AppImage",
    "Join the Kesmark community",
    // What the settings file's saver tells the user.
    "The settings file was damaged, so the settings started over. A copy of it is kept as {path}.",
    "Some settings could not be read, so they are back at their defaults. A copy of the settings file is kept as "
    "{path}.",
    "The settings file can't be read, so changes to the settings won't be saved ({reason}).",
    "The settings couldn't be saved, so Tolvane will try again ({reason}).",
    // The end of a failed job, with the app's name and the engine's reason.
    "Couldn't install {name}: {reason}",
    "Couldn't update {name}: {reason}",
    "Couldn't uninstall {name}: {reason}",
    "Couldn't download {name}: {reason}",
    "Reconnecting: {reason}",
};

// Sources that some catalogs carry, with those catalogs; the code looks none of them up.
const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> kPartialSources = {
    {"Classic", {"zh-CN", "pt-BR", "cs", "pl", "ar"}},
    {"Couldn't open {name}: {e}", {"ru", "de", "fr", "pt-BR", "es", "cs", "pl", "hu", "ja", "ar"}},
    {"Inspired by", {"de", "fr", "pt-BR", "es", "cs", "pl", "hu", "ja", "ar"}},
    {"Join the Kesmark Discord", {"ru", "zh-CN", "de", "fr", "pt-BR", "es", "cs", "pl", "hu", "ja"}},
    {"Like {name}", {"de", "fr", "pt-BR", "es", "cs", "pl", "hu", "ja", "ar"}},
    {"Website (coming soon)", {"es", "cs", "pl", "hu", "ja", "ar"}},
};

// Product contexts: by repository name in ten catalogs, by product id in Arabic.
const std::vector<std::pair<std::string_view, std::string_view>> kProductDescriptions = {
    {"photo", "Image editing"},
    {"vector", "Vector illustration"},
    {"layout", "Page layout and publishing"},
    {"light", "Raw photo development"},
    {"motion", "Motion graphics and effects"},
    {"film", "Video editing"},
    {"audio", "Audio recording and editing"},
    {"art", "Generative art"},
    {"write", "Word processing"},
    {"sheet", "Spreadsheets and data"},
    {"slides", "Presentations"},
    {"pdf", "PDF documents"},
    {"cad", "Computer-aided design"},
};

// The full content of each product context in the Arabic catalog, keyed by product id.
// CarriesEveryContext checks every listed source and also the size of the context, so a text added
// to the catalog has to be added here word for word, and one removed there has to go here too. The
// ids "tolvane", "glyph" and "ostrel" have no counterpart in kProductDescriptions.
const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> kArabicProductEntries = {
    {"tolvane", {"App launcher and updates", "Platform"}},
    {"photo",
     {"Image editing", "Creative Studio",
      "Photo is a planned Kesmark Desktop product. Alpha is free today. Installers appear when published to the "
      "verified download channel.",
      "Published builds only"}},
    {"vector",
     {"Vector illustration", "Creative Studio",
      "Vector is a planned Kesmark Desktop product. Alpha is free today. Installers appear when published to the "
      "verified download channel.",
      "Published builds only"}},
    {"layout",
     {"Page layout and publishing", "Creative Studio",
      "Layout is a planned Kesmark Desktop product. Alpha is free today. Installers appear when published to the "
      "verified download channel.",
      "Published builds only"}},
    {"light",
     {"Raw photo development", "Creative Studio",
      "Light is a planned Kesmark Desktop product. Alpha is free today. Installers appear when published to the "
      "verified download channel.",
      "Published builds only"}},
    {"motion",
     {"Motion graphics and effects", "Creative Studio",
      "Motion is a planned Kesmark Desktop product. Alpha is free today. Installers appear when published to the "
      "verified download channel.",
      "Published builds only"}},
    {"film",
     {"Video editing", "Creative Studio",
      "Film is a planned Kesmark Desktop product. Alpha is free today. Installers appear when published to the "
      "verified download channel.",
      "Published builds only"}},
    {"audio",
     {"Audio recording and editing", "Creative Studio",
      "Audio is a planned Kesmark Desktop product. Alpha is free today. Installers appear when published to the "
      "verified download channel.",
      "Published builds only"}},
    {"art",
     {"Generative art", "Creative Studio",
      "Art is a planned Kesmark Desktop product. Alpha is free today. Installers appear when published to the verified "
      "download channel.",
      "Published builds only"}},
    {"glyph",
     {"Font design", "Creative Studio",
      "Glyph is a Kesmark Desktop product. Installers appear here when offered by a verified download channel.",
      "Published builds only"}},
    {"write",
     {"Word processing", "Productivity",
      "Write is a planned Kesmark Desktop product. Alpha is free today. Installers appear when published to the "
      "verified download channel.",
      "Published builds only"}},
    {"sheet",
     {"Spreadsheets and data", "Productivity",
      "Sheet is a planned Kesmark Desktop product. Alpha is free today. Installers appear when published to the "
      "verified download channel.",
      "Published builds only"}},
    {"slides",
     {"Presentations", "Productivity",
      "Slides is a planned Kesmark Desktop product. Alpha is free today. Installers appear when published to the "
      "verified download channel.",
      "Published builds only"}},
    {"pdf",
     {"PDF documents", "Productivity",
      "PDF is a planned Kesmark Desktop product. Alpha is free today. Installers appear when published to the verified "
      "download channel.",
      "Published builds only"}},
    {"cad",
     {"Computer-aided design", "Engineering",
      "CAD is a planned Kesmark Desktop product. Alpha is free today. Installers appear when published to the verified "
      "download channel.",
      "Published builds only"}},
    {"ostrel",
     {"Installer manager", "Security",
      "Ostrel is a Kesmark Desktop product. Installers appear here when offered by a verified download channel.",
      "Published builds only"}},
};

// Keys of the catalogs' id entries, which stand for a text by name instead of by its English
// wording. The count is compared as well, so an id that only a catalog knows fails just like a
// missing one. None holds a brace, so the placeholder test requires translations of ids to be free
// of placeholders.
const std::vector<std::string_view> kIds = {
    "app.install",
    "app.update",
    "app.open",
    "app.download",
    "app.reveal",
    "app.reinstall",
    "app.uninstall",
    "app.notes",
    "app.website",
    "app.github",
    "app.releases",
    "launcher.name",
    "launcher.relaunch",
    "launcher.later",
    "settings.title",
    "settings.language",
    "settings.appearance",
    "settings.start_at_login",
    "settings.keep_in_tray",
    "settings.notify_updates",
    "view.grid",
    "view.table",
    "filter.all",
    "filter.installed",
    "filter.updates",
    "filter.not_installed",
    "filter.hidden",
    "sort.name",
    "sort.status",
    "sort.released",
    "sort.suite",
    "help.community",
    "help.learn_more",
    "update.check",
    "update.available",
    "update.cancel",
    "linux.installing",
    "linux.system_package",
    "tray.show",
    "tray.quit",
    "appearance.dark",
    "appearance.light",
};

// The exact content of the "month" context: these twelve and nothing else.
const std::vector<std::string_view> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// These four words are also plain sources in kCommonSources. The "column" context gives a catalog
// a second place for them, so a table heading can be worded differently from the same word
// elsewhere.
const std::vector<std::string_view> kColumns = {"App", "Installed", "Latest", "Released"};
// Each key is the English singular and plural joined by '|', the same key that
// EveryLookedUpTextIsInEveryCatalog builds from the two literals of a tr_plural call. Both halves
// have to match the call's literals exactly, even where they read the same, as in "{n} min ago|{n}
// min ago".
const std::vector<std::string_view> kPluralKeys = {
    "{n} app|{n} apps",
    "{n} min ago|{n} min ago",
    "{n} h ago|{n} h ago",
    "{n} day ago|{n} days ago",
    "Tolvane · {n} update available|Tolvane · {n} updates available",
    "next check in {n} min|next check in {n} min",
    "GitHub limit hit; back in {n} min|GitHub limit hit; back in {n} min",
    "GitHub's hourly limit was reached; full details return in {n} "
    "min|GitHub's hourly limit was reached; full details return in {n} min",
    "{n} update is available|{n} updates are available"};
// Messages with at least one placeholder. The parser has to turn each into a template, so this
// list's size is also the expected number of templates; a message without a placeholder belongs in
// kReasons, or that count no longer agrees.
const std::vector<std::string_view> kTemplates = {
    "{name} updated to {version} (this release publishes no checksum, so only its size was checked)",
    "{name} installed: {version} (this release publishes no checksum, so only its size was checked)",
    "{name} is running. Quit it, then try again.", "Couldn't open {name}: {e}", "{name} updated to {version}",
    "{name} installed: {version}", "{name} was removed",
    // The reasons a job can end with.
    "the Windows Installer stopped with error {code}", "couldn't start the Windows Installer ({e})",
    "{name} isn't installed", "{kind} isn't supported on this system", "couldn't save the download ({e})",
    "{name} was installed outside the launcher. Update or remove it the way it was installed.",
    "couldn't start the job ({e})", "{name} is restarting to finish its update. Try again once it's back.",
    "the server offered {got} bytes, but the release lists {listed}", "couldn't connect: {e}",
    "{name} isn't registered with the Windows Installer", "{name} couldn't update itself ({e})",
    "couldn't fetch the release's checksums ({e}). Try again", "{app} has no download for {platform}"};
// The reasons without a placeholder.
const std::vector<std::string_view> kReasons = {
    "Windows didn't allow the install (administrator permission is needed)",
    "another installation is in progress. Wait for it to finish, then try again.",
    "the download doesn't match its published checksum, so it wasn't installed",
    "the server's certificate is for another name",
    "the server's answer has a header over 100 KB",
    "the server redirected to an address that isn't allowed",
    "the file is no longer on the release page",
    "the latest release hasn't been found yet. Check for updates first.",
    "secure connections aren't available on this system",
    "this system isn't supported",
    "The download paused because the connection keeps dropping. Press Resume to continue where it stopped.",
    "the release has an unexpected file name"};

// The form of the Arabic plurals for two (zero, one, two, few, many, other).
constexpr std::size_t kArabicDual = 2;

// `text` without its "{n}".
std::string without_count(std::string_view text) {
  // A copy, since the caller's text is only viewed and the erasing below changes it in place.
  std::string out(text);
  // Removes every occurrence, three characters at a time. The spaces around it stay, so "{n} day
  // ago" becomes " day ago"; that does no harm, because the result is only searched for other
  // placeholders.
  for (std::size_t at = out.find("{n}"); at != std::string::npos; at = out.find("{n}")) out.erase(at, 3);
  return out;
}

// The "{...}" placeholders of a text, sorted.
std::vector<std::string> placeholders(std::string_view text) {
  // Holds copies, not views, so the result may outlive a temporary text such as the one
  // without_count returns.
  std::vector<std::string> found;
  // The search resumes one character after the last opening brace, not after its closing one, so a
  // brace that opens nothing does not hide a real placeholder behind it.
  for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
    // Looks for whichever brace comes next. In "{a{b}" the first '{' meets another '{' and is
    // dropped, then the second one yields "{b}". An opening brace with nothing after it is dropped
    // too.
    const std::size_t close = text.find_first_of("{}", open + 1);
    if (close != std::string_view::npos && text[close] == '}') found.emplace_back(text.substr(open, close - open + 1));
  }
  // Sorting lets a translation put its placeholders in another order than the English. Repeats are
  // kept, so using "{name}" twice where the source has it once still counts as a difference.
  std::sort(found.begin(), found.end());
  return found;
}

// Compares the codes in full and by letter case: "pt-BR" matches only "pt-BR".
bool carries(const std::vector<std::string_view>& languages, std::string_view code) {
  return std::find(languages.begin(), languages.end(), code) != languages.end();
}

// Runs each test once per translated language; the parameter is an index into kLanguages. parsed()
// reads the catalog text anew on each call and returns its own result, so these tests do not
// depend on whether another test has already filled the language's shared tables. Tests keep the
// tables in a local variable, because iterators into a temporary result would dangle.
class ShippedCatalog : public ::testing::TestWithParam<std::size_t> {
 protected:
  const LanguageCatalog& language() const { return kLanguages[GetParam()]; }
  bool arabic() const { return language().code == "ar"; }
  ParsedCatalog parsed() const { return parse_catalog_text(language().catalog_text); }
};

// Starts at 1 because entry 0 is the English interface, which has no translations to check:
// MissingTextsStayEnglish selects it and gets "Install" back unchanged. A language added to
// kLanguages is covered without a change here.
INSTANTIATE_TEST_SUITE_P(Languages, ShippedCatalog, ::testing::Range<std::size_t>(1, kLanguageCount),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter's name, and the names must differ from each other. The code
                           // "zh-CN" therefore becomes "zh_CN".
                           std::string name(kLanguages[info.param].code);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Checks the raw text as well as the parse, since some of these rules concern bytes that a parser
// could take without a warning.
TEST_P(ShippedCatalog, ParsesWithoutWarnings) {
  const std::string_view text = language().catalog_text;
  // Stops the test here when the text is empty, because back() on an empty view is undefined.
  ASSERT_FALSE(text.empty());
  // The last line has to be complete, with its newline.
  EXPECT_EQ(text.back(), '\n');
  // Line ends are a bare '\n'; a catalog saved with Windows line ends fails here.
  EXPECT_EQ(text.find('\r'), std::string_view::npos);
  // No backslash may appear anywhere in a catalog, so none of its texts can be written with an
  // escape.
  EXPECT_EQ(text.find('\\'), std::string_view::npos);
  EXPECT_TRUE(text.starts_with("# "));
  // Compares with an empty list instead of asking whether it is empty, so that a failure prints
  // the warnings themselves.
  EXPECT_EQ(parsed().warnings, std::vector<std::string>{});
}

// Checks the plain table in both directions: each expected source is found with a non-empty
// translation, and the equal size at the end rules out entries that nobody listed.
TEST_P(ShippedCatalog, CarriesEveryPlainSource) {
  const CatalogTables tables = parsed().tables;
  // A copy, because the sources this language carries in addition are appended to it. For "ru"
  // those are two, "Couldn't open {name}: {e}" and "Join the Kesmark Discord"; "cs" carries all
  // six.
  std::vector<std::string_view> expected = kCommonSources;
  // A partial source is checked either way: a listed language must have it and an unlisted one
  // must not. When a translator fills one in, its language code has to be added to
  // kPartialSources.
  for (const auto& [source, languages] : kPartialSources) {
    if (carries(languages, language().code)) {
      expected.push_back(source);
    } else {
      // Left in English there on purpose.
      EXPECT_EQ(tables.plain.count(source), 0u) << source;
    }
  }
  for (std::string_view source : expected) {
    auto found = tables.plain.find(source);
    // Ends the test at the first missing source, since the next line reads through the iterator.
    ASSERT_NE(found, tables.plain.end()) << "missing: " << source;
    EXPECT_FALSE(found->second.empty()) << source;
  }
  // With every expected source found above, a larger table means an entry absent from the lists. A
  // source listed twice also fails here, because the list counts it twice and the table once.
  EXPECT_EQ(tables.plain.size(), expected.size());
}

// Checks which contexts a catalog has and exactly what each contains. The three interface contexts
// are the same for all translated languages; the product contexts differ between Arabic and the
// rest.
TEST_P(ShippedCatalog, CarriesEveryContext) {
  const CatalogTables tables = parsed().tables;
  // The ASSERT inside leaves only this lambda, not the test, so after one missing context the
  // others are still checked.
  auto expect_context = [&](std::string_view context, const std::vector<std::string_view>& sources) {
    auto table = tables.contexts.find(context);
    ASSERT_NE(table, tables.contexts.end()) << "missing context " << context;
    for (std::string_view source : sources) EXPECT_EQ(table->second.count(source), 1u) << context << ": " << source;
    // Together with the loop above, this makes the context's content exact: nothing missing and
    // nothing extra.
    EXPECT_EQ(table->second.size(), sources.size()) << context;
  };
  expect_context("month", kMonths);
  expect_context("column", kColumns);
  // "Installed" is also a plain source and a "column" source, so a catalog holds three separate
  // translations of it.
  expect_context("filter", {"Installed"});
  if (arabic()) {
    for (const auto& [id, entries] : kArabicProductEntries) expect_context(id, entries);
    // The 3 counts "month", "column" and "filter". With the sixteen product entries an Arabic
    // catalog has 19 contexts; a new shared context needs both this 3 and the one in the other
    // branch raised.
    EXPECT_EQ(tables.contexts.size(), 3 + kArabicProductEntries.size());
  } else {
    // In these languages a product context holds one entry only, its short description.
    for (const auto& [repository, description] : kProductDescriptions) expect_context(repository, {description});
    // Three shared contexts and thirteen products, so 16.
    EXPECT_EQ(tables.contexts.size(), 3 + kProductDescriptions.size());
  }
}

// Covers the three tables the plain sources leave out, each by presence and by size, and the order
// of the message templates, on which translate_message depends.
TEST_P(ShippedCatalog, CarriesPluralsMessagesAndIds) {
  const CatalogTables tables = parsed().tables;
  for (std::string_view key : kPluralKeys) {
    auto entry = tables.plurals.find(key);
    ASSERT_NE(entry, tables.plurals.end()) << key;
    // A language needs one text for each of its plural forms, no more and no fewer: six for
    // Arabic, whose forms are named at kArabicDual. A missing form would leave some numbers
    // without a text.
    EXPECT_EQ(entry->second.size(), language().plural_forms) << key;
  }
  EXPECT_EQ(tables.plurals.size(), kPluralKeys.size());

  // This text is a message and also a plain source in kCommonSources, so a catalog carries it
  // twice. It stands in neither list below and is the 1 in the sum that follows.
  EXPECT_EQ(tables.messages.count("Download cancelled"), 1u);
  for (std::string_view source : kTemplates) EXPECT_EQ(tables.messages.count(source), 1u) << source;
  for (std::string_view source : kReasons) EXPECT_EQ(tables.messages.count(source), 1u) << source;
  // One single message, 21 templates and 12 fixed reasons make 34 entries. A new message therefore
  // needs a line in kTemplates or kReasons as well as in each catalog.
  EXPECT_EQ(tables.messages.size(), 1 + kTemplates.size() + kReasons.size());
  // Only messages with placeholders become templates. The test stops here on a wrong count, since
  // the order checked below would mean little.
  ASSERT_EQ(tables.templates.size(), kTemplates.size());
  // Longer literal text first: the long forms of "updated to" and "installed:" before the short.
  for (const std::string_view middle : {" updated to ", " installed: "}) {
    // The table's size stands for "not found", as no index can reach it.
    std::size_t long_form = tables.templates.size();
    std::size_t short_form = tables.templates.size();
    for (std::size_t i = 0; i < tables.templates.size(); ++i) {
      const MsgTemplate& t = tables.templates[i];
      // The pieces are the literal texts around the placeholders. "{name} updated to {version}"
      // has two placeholders and so three pieces: an empty one, " updated to " and another empty
      // one. The long form differs only in its last piece, which holds the remark about the
      // checksum, and that is how the next line tells them apart.
      if (t.pieces.size() != 3 || t.pieces[1] != middle) continue;
      (t.pieces[2].empty() ? short_form : long_form) = i;
    }
    // Also fails when the long form was not found, since its index is then the table's size and
    // nothing is larger.
    EXPECT_LT(long_form, short_form) << middle;
    // Needed besides the line above: with the short form missing, its index would be the table's
    // size and the comparison would pass.
    EXPECT_LT(short_form, tables.templates.size()) << middle;
  }

  for (std::string_view id : kIds) EXPECT_EQ(tables.ids.count(id), 1u) << id;
  EXPECT_EQ(tables.ids.size(), kIds.size());
}

// A placeholder lost or misspelt in a translation would show as a gap or as raw braces in the
// window, so each translation must hold the same ones as its key. The tables are walked as parsed,
// which covers entries whatever list they come from.
TEST_P(ShippedCatalog, TranslationsKeepTheirPlaceholders) {
  const CatalogTables tables = parsed().tables;
  // The first argument only labels the failure with the table or context of the entry.
  auto check = [](std::string_view where, std::string_view source, std::string_view translation) {
    EXPECT_EQ(placeholders(translation), placeholders(source)) << where << ": " << source << " -> " << translation;
  };
  for (const auto& [source, translation] : tables.plain) check("plain", source, translation);
  for (const auto& [context, table] : tables.contexts) {
    for (const auto& [source, translation] : table) check(context, source, translation);
  }
  for (const auto& [source, translation] : tables.messages) check("@msg", source, translation);
  // An id has no placeholders of its own, so this requires its translation to have none.
  for (const auto& [id, translation] : tables.ids) check("@id", id, translation);
  for (const auto& [key, forms] : tables.plurals) {
    // Takes the part before '|' as the reference for all forms: "{n} day ago|{n} days ago" gives
    // "{n} day ago". The view points into the key, which lives in the tables for the whole test.
    const std::string_view singular = std::string_view(key).substr(0, key.find('|'));
    // Each form needs its "{n}", the one for a single item included, since a form can serve
    // several numbers: the first Russian form is used for 1 and also for 21.
    for (std::size_t i = 0; i < forms.size(); ++i) {
      // The Arabic dual gives its number by its form: "قبل دقيقتين", never "قبل 2 دقيقتين".
      if (language().code == "ar" && i == kArabicDual) {
        // The dual has to leave out "{n}" but keep whatever other placeholders the key has, so the
        // comparison is with the singular minus its count.
        EXPECT_EQ(placeholders(forms[i]), placeholders(without_count(singular))) << key << " -> " << forms[i];
        continue;
      }
      check("@plural", singular, forms[i]);
    }
  }
}

// Goes through translate_message, as the window does, with finished messages whose placeholders
// are already filled in. Each therefore has to be matched to its template and its values carried
// over into the translation.
TEST_P(ShippedCatalog, BackendMessagesTranslate) {
  const LanguageCatalog& lang = language();
  const std::vector<std::string> messages = {
      "Download cancelled",
      "Foo updated to 1.2.3 (this release publishes no checksum, so only its size was checked)",
      "Foo installed: 1.2.3",
      "Foo is running. Quit it, then try again.",
      "Couldn't open Foo: access denied",
      "Foo was removed",
      "Foo isn't installed",
      "Foo 1.2.3 has no download for Windows x64",
  };
  for (const std::string& message : messages) {
    const std::string translated = translate_message(lang, message);
    // A message that comes back unchanged matched nothing, or its translation is the English text
    // itself; both count as failures.
    EXPECT_NE(translated, message) << message;
    // The one message in the list that names no app. In the others the name has to survive the
    // translation.
    if (message != "Download cancelled") {
      EXPECT_NE(translated.find("Foo"), std::string::npos) << translated;
    }
  }
  // The reasons a job ends with, which the window puts after the app's name.
  for (const std::string& reason : {std::string("the Windows Installer stopped with error 1627"),
                                    std::string("couldn't connect: connection refused"),
                                    std::string("the server offered 10 bytes, but the release lists 12")}) {
    EXPECT_NE(translate_message(lang, reason), reason) << reason;
  }
  // The fixed reasons have no values to extract, so the catalog's own keys can be passed as they
  // are.
  for (std::string_view reason : kReasons) EXPECT_NE(translate_message(lang, reason), reason) << reason;
  // The long template wins over the short one, so the English tail does not leak into the version.
  const std::string long_form = translate_message(
      lang, "Foo updated to 1.2.3 (this release publishes no checksum, so only its size was checked)");
  // The short template would also match this message, taking "1.2.3 (this release publishes …" as
  // the version. The result would differ from the English, so the check in the loop above would
  // pass; only the leftover English tail shows the mistake.
  EXPECT_EQ(long_form.find("(this release"), std::string::npos) << long_form;
}

// A call in the program's sources that looks a text up, with the string literals of its arguments.
struct LookUp {
  // Decides how the literals are read later: for "tr_ctx" a context and a source, for "tr_plural"
  // a singular and a plural, for the other functions one or more plain sources.
  std::string function;
  std::vector<std::string> literals;  // adjacent literals joined, escapes decoded
  std::string where;                  // file:line
};

// The text of the C++ string literal whose opening quote is at `at`; `at` ends past its closing quote.
std::string read_literal(std::string_view source, std::size_t& at) {
  // Collects the decoded bytes, so that the result can be compared directly with the UTF-8 keys of
  // the catalogs.
  std::string text;
  // The first step skips the opening quote. An escaped quote cannot end the loop, because the
  // escape branch moves past it before the condition is tested again.
  for (++at; at < source.size() && source[at] != '"'; ++at) {
    // Ordinary characters are copied byte by byte, which carries UTF-8 text through unchanged. A
    // backslash as the very last character of the source is copied as well, since nothing follows
    // to decode.
    if (source[at] != '\\' || at + 1 >= source.size()) {
      text += source[at];
      continue;
    }
    // From here `at` stands on the letter after the backslash, and the loop's own step then moves
    // past it.
    const char kind = source[++at];
    // Reads up to `most` hexadecimal digits after the letter and stops early at the first other
    // character. At least one digit is required, because std::stoul throws when given none.
    auto hex_digits = [&](std::size_t most) {
      std::size_t end = at + 1;
      while (end < source.size() && end - at - 1 < most && std::isxdigit(static_cast<unsigned char>(source[end])))
        ++end;
      const auto value =
          static_cast<char32_t>(std::stoul(std::string(source.substr(at + 1, end - at - 1)), nullptr, 16));
      at = end - 1;
      return value;
    };
    switch (kind) {
      case 'n':
        text += '\n';
        break;
      case 't':
        text += '\t';
        break;
      case '0':
        text += '\0';
        break;
      case 'x':
        // One escape gives one byte, not one character: the arrow → takes three of them,
        // \xE2\x86\x92.
        text += static_cast<char>(hex_digits(2));
        break;
      case 'u':
        append_utf8(text, hex_digits(4));
        break;
      case 'U':
        append_utf8(text, hex_digits(8));
        break;
      default:
        text += kind;
        break;  // \\ \" \'
    }
  }
  // Steps over the closing quote, so the caller goes on with the character after the literal.
  ++at;
  return text;
}

// The look-ups of one source file: calls of the lookup functions and of the menu and button
// helpers that translate the text they are given.
std::vector<LookUp> look_ups_in(const std::filesystem::path& file) {
  // A helper belongs here only if it looks up each literal passed directly to it, because the
  // catalog test expects all of them as sources. Names have to match in full.
  static const std::vector<std::string_view> kFunctions = {
      "tr", "tr_in", "tr_ctx", "tr_plural", "menu", "menu_item", "scoped_bidi_button"};
  // Binary mode keeps the bytes as stored on every platform. A file that cannot be opened reads as
  // empty and yields no calls.
  std::ifstream in(file, std::ios::binary);
  const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<LookUp> found;
  for (std::size_t at = 0; at < source.size(); ++at) {
    // A name has to begin at a word boundary, so the "tr" in "str(" is not taken for a call. A dot
    // before it rules out a member function, as in "a.tr(".
    const bool starts_word = at == 0 || !(std::isalnum(static_cast<unsigned char>(source[at - 1])) ||
                                          source[at - 1] == '_' || source[at - 1] == '.');
    if (!starts_word) continue;
    // At a character that cannot be part of a name the run is empty, and the empty name is turned
    // away by the search in kFunctions.
    std::size_t open = at;
    while (open < source.size() && (std::isalnum(static_cast<unsigned char>(source[open])) || source[open] == '_'))
      ++open;
    const std::string_view name(source.data() + at, open - at);
    // The parenthesis has to follow the name directly, without a space. After a rejected name the
    // loop goes on by one character, and the rest of that name is skipped because it does not
    // start a word.
    if (open >= source.size() || source[open] != '(' ||
        std::find(kFunctions.begin(), kFunctions.end(), name) == kFunctions.end()) {
      continue;
    }
    // The line number is one more than the newlines before the call's name, so a call spread over
    // several lines is reported where it begins.
    LookUp call{
        std::string(name),
        {},
        file.filename().string() + ":" + std::to_string(1 + std::count(source.begin(), source.begin() + at, '\n'))};
    // The opening parenthesis is already behind `pos`, so the count starts at 1 and reaches 0 at
    // the one that closes the call.
    int depth = 1;
    int braces = 0;         // inside a lambda's body, whose texts are its own calls' business
    bool joinable = false;  // the last token was a literal, so a literal next continues it
    std::size_t pos = open + 1;
    // Also ends at the end of the source, so a call that is never closed cannot keep the scan
    // going.
    while (pos < source.size() && depth > 0) {
      const char c = source[pos];
      if (c == '"') {
        // Literals are read whole even when they are not kept, so that a bracket or quote within a
        // text does not disturb the counts.
        std::string text = read_literal(source, pos);
        // Only literals written directly among the call's arguments are kept. In tr(x ? "Open" :
        // g("inner")) the second one lies at depth 2 and is left out.
        if (depth != 1 || braces != 0) {
          joinable = false;
        } else if (joinable) {
          // There is a last element to extend: `joinable` holds at this depth only right after a
          // literal was stored, since the bracket that closes a nested call or body clears it.
          call.literals.back() += text;
        } else {
          call.literals.push_back(std::move(text));
        }
        // Stays set across blanks and line breaks and is cleared by any other character. "When on,
        // " and "it shows." on two lines become one text, while a comma or a colon keeps two texts
        // apart.
        joinable = true;
        continue;
      }
      if (c == '\'') {  // a character literal, which may hold a bracket
        // Starts looking for the closing quote after the character itself: two places on for ')'
        // and three for an escape such as '\'', whose middle quote would otherwise be taken for
        // the end.
        pos = source.find('\'', pos + (source[pos + 1] == '\\' ? 3 : 2)) + 1;
        joinable = false;
        continue;
      }
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (c == '{') ++braces;
      if (c == '}') --braces;
      if (!std::isspace(static_cast<unsigned char>(c))) joinable = false;
      ++pos;
    }
    // A call without literals, such as one that passes a variable, is stored too. It adds nothing
    // to the checks.
    found.push_back(std::move(call));
    // Goes on just inside the parenthesis, not after the call, so look-ups nested in its arguments
    // or in a lambda's body are found as calls of their own.
    at = open;
  }
  return found;
}

// Gathers the calls of both source trees. A folder that does not exist makes the iterator throw,
// which fails the test instead of quietly shrinking the scan.
std::vector<LookUp> look_ups_in_the_program() {
  const std::filesystem::path root = testsupport::source_dir();
  std::vector<LookUp> all;
  for (const char* folder : {"ui/src", "apps/brindle-launcher/src"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const std::filesystem::path& file = entry.path();
      if (file.extension() != ".cpp" && file.extension() != ".h") continue;
      // Looks only at the folder that directly holds the file, so a source in a subfolder of an
      // i18n folder would be scanned.
      if (file.parent_path().filename() == "i18n") continue;  // the lookup functions themselves
      std::vector<LookUp> found = look_ups_in(file);
      all.insert(all.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
  }
  return all;
}

// Tests the scanner on a small made-up source, because a call it overlooked would silently weaken
// the catalog test below. The snippets mix calls that count with ones that must be left out.
TEST(ProgramTexts, ScannerReadsCallsAsTheCompilerDoes) {
  testsupport::TempDir dir;
  const std::filesystem::path file = dir.path() / "view.cpp";
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before the scanner opens it.
  std::ofstream(file, std::ios::binary)
      << "label(tr(\"Search apps\\u2026\"));\n"
         "x = tr(ok ? \"Build blocked\" : \"Build warning\"); y = str(\"not a look-up\"); z = a.tr(\"no\");\n"
         "tr(\"When on, \"\n   \"it shows.\"); tr_plural(c, n, \"{n} app\", \"{n} apps\");\n"
         "tr_ctx(c, \"column\", \"Latest\"); tr(\"Next (\\xE2\\x86\\x92)\");\n"
         "menu(ui, \"View\", [&] { item(f(\"id\")); }); tr(c == ')' ? \"Open\" : g(\"inner\"));\n";
  const std::vector<LookUp> calls = look_ups_in(file);
  // The eight leave out "str(", "a.tr(" and the helpers label, item, f and g. The indexing below
  // relies on the count, so the test stops if it is wrong.
  ASSERT_EQ(calls.size(), 8u);
  EXPECT_EQ(calls[0].literals, std::vector<std::string>{"Search apps…"});
  // Both branches of a conditional can be shown, so both texts count.
  EXPECT_EQ(calls[1].literals, (std::vector<std::string>{"Build blocked", "Build warning"}));
  EXPECT_EQ(calls[1].where, "view.cpp:2");
  EXPECT_EQ(calls[2].literals, std::vector<std::string>{"When on, it shows."});
  EXPECT_EQ(calls[3].function, "tr_plural");
  EXPECT_EQ(calls[3].literals, (std::vector<std::string>{"{n} app", "{n} apps"}));
  EXPECT_EQ(calls[4].literals, (std::vector<std::string>{"column", "Latest"}));
  // Three byte escapes in a row have to form one UTF-8 character.
  EXPECT_EQ(calls[5].literals, std::vector<std::string>{"Next (→)"});
  // Only the call's own texts: not those of a lambda's body or of a nested call.
  EXPECT_EQ(calls[6].literals, std::vector<std::string>{"View"});
  // The ')' in the character literal must not close the call, or "Open" would be missed.
  EXPECT_EQ(calls[7].literals, std::vector<std::string>{"Open"});
}

// Every English text that the program's sources hand to a lookup is in every catalog, so that no
// language shows a stray English word; each miss names the text, the language and the call.
TEST(ProgramTexts, EveryLookedUpTextIsInEveryCatalog) {
  const std::vector<LookUp> calls = look_ups_in_the_program();
  // A set, so that a text used in many places counts once towards the minimum below.
  std::set<std::string> texts;
  for (const LookUp& call : calls) {
    // The first literal of "tr_ctx" is a context and not a text, and plural texts are kept under
    // joined keys, so neither kind is collected here.
    if (call.function != "tr_ctx" && call.function != "tr_plural")
      texts.insert(call.literals.begin(), call.literals.end());
  }
  // The scan must see the interface, not an empty or moved folder.
  EXPECT_GT(texts.size(), 200u);
  // Two known texts, as a sign that the calls were read correctly and not merely counted.
  EXPECT_EQ(texts.count("Join the Kesmark community"), 1u);
  EXPECT_EQ(texts.count("Navigation pane"), 1u);

  for (std::size_t index = 1; index < kLanguageCount; ++index) {
    const LanguageCatalog& language = kLanguages[index];
    // The tables read below belong to the shared language entry and are not parsed on the spot as
    // in the fixture, so they have to be filled first.
    ensure_parsed(language);
    const CatalogTables& tables = language.tables;
    for (const LookUp& call : calls) {
      if (call.function == "tr_plural") {
        // Texts chosen at run time cannot be read from the source, so a call without exactly two
        // literals is passed over.
        if (call.literals.size() != 2) continue;
        const std::string key = call.literals[0] + "|" + call.literals[1];
        EXPECT_EQ(tables.plurals.count(key), 1u)
            << language.code << " lacks the plural " << key << " (" << call.where << ")";
      } else if (call.function == "tr_ctx") {
        if (call.literals.size() != 2) continue;
        const auto context = tables.contexts.find(call.literals[0]);
        // The first test guards the second: without the context there is no table to look into.
        const bool in_context = context != tables.contexts.end() && context->second.count(call.literals[1]) == 1;
        // A plain translation is accepted in place of one in the context, so a text needs its own
        // context entry only where its wording should differ.
        EXPECT_TRUE(in_context || tables.plain.count(call.literals[1]) == 1)
            << language.code << " lacks \"" << call.literals[1] << "\" in context " << call.literals[0] << " ("
            << call.where << ")";
      } else {
        // Each literal directly in the call has to be a plain source, so one that is not meant for
        // the window would be reported here.
        for (const std::string& text : call.literals) {
          EXPECT_EQ(tables.plain.count(text), 1u)
              << language.code << " lacks \"" << text << "\" (" << call.where << ")";
        }
      }
    }
  }
}

// Checks that a number selects the right form, by comparing tr_plural with the form taken straight
// from the table. Where a catalog words two forms alike, a wrong choice between them would not
// show.
TEST(ShippedCatalogLookups, PluralFormsInUse) {
  struct Case {
    const char* code;
    std::uint64_t n;
    // The position in the catalog's list of forms, counted from 0.
    std::size_t form;
  };
  // The numbers sit where the rules are easy to get wrong. Russian 21 goes with 1, but 11 does
  // not; Polish 22 and 12 differ; French treats 0 like 1, while German uses the plural for it.
  // Arabic 103 and 111 are judged by their last two digits, 3 and 11.
  const std::vector<Case> cases = {{"ru", 1, 0},  {"ru", 21, 0}, {"ru", 3, 1},   {"ru", 11, 2},  {"ru", 25, 2},
                                   {"pl", 22, 1}, {"pl", 12, 2}, {"cs", 4, 1},   {"cs", 5, 2},   {"fr", 0, 0},
                                   {"ar", 0, 0},  {"ar", 2, 2},  {"ar", 103, 3}, {"ar", 111, 4}, {"ar", 100, 5},
                                   {"ja", 7, 0},  {"de", 1, 0},  {"de", 0, 1}};
  for (const Case& c : cases) {
    // The result is dereferenced unchecked, so each code in the list above has to belong to a
    // shipped language.
    const LanguageCatalog& language = *language_by_code(c.code);
    ensure_parsed(language);
    // at() throws when the key or the form is missing, so the test fails there instead of reading
    // past the list.
    const std::string& form = language.tables.plurals.at("{n} day ago|{n} days ago").at(c.form);
    const std::string digits = std::to_string(c.n);
    // Filling a form without "{n}" leaves it as it is, which is what the Arabic dual in the case
    // {"ar", 2, 2} needs.
    EXPECT_EQ(tr_plural(language, c.n, "{n} day ago", "{n} days ago"), fill_placeholders(form, {{"n", digits}}))
        << c.code << " n=" << c.n;
  }
}

// A text without a translation comes back as its English source, so the window shows neither an
// empty label nor an error.
TEST(ShippedCatalogLookups, MissingTextsStayEnglish) {
  // Covers English too, unlike the tests above that start at index 1.
  for (const LanguageCatalog& language : kLanguages) {
    // The one-argument tr reads the language set here, which all tests in the process share;
    // tr_ctx is given its language directly.
    set_language(language);
    EXPECT_EQ(tr("A text no catalog carries"), "A text no catalog carries") << language.code;
    // Here the context exists and only the entry is absent, which is a different case from the
    // text above.
    EXPECT_EQ(tr_ctx(language, "month", "Smarch"), "Smarch");
  }
  // These two pairs are real gaps recorded in kPartialSources: "ru" is not listed for "Inspired
  // by", nor "zh-CN" for "Like {name}". Once one of them is translated, this test needs another
  // example.
  const LanguageCatalog& russian = *language_by_code("ru");
  const LanguageCatalog& chinese = *language_by_code("zh-CN");
  EXPECT_EQ(tr_ctx(russian, "", "Inspired by"), "Inspired by");
  EXPECT_EQ(tr_ctx(chinese, "", "Like {name}"), "Like {name}");
  // The loop leaves the last language selected, so English is put back for whatever runs next in
  // the process.
  set_language(kLanguages[0]);
  EXPECT_EQ(tr("Install"), "Install");
}

}  // namespace
}  // namespace tolvane::ui
