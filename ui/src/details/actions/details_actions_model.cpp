/*
 * Builds the list of actions in an app's details menu and carries out the one chosen.
 * details_action_items picks entries from the app's state, its known release and the settings, and
 * marks where separators go. apply_details_action then sends a backend request, opens a dialog or
 * changes the hidden list. For links and downloads it returns the address instead, and the caller
 * has to open it.
 */
#include "ui/details/details_actions_model.h"

#include "model/asset_choice.h"
#include "model/profile_lookup.h"
#include "native/jobs/install_build.h"
#include "ui/app/format.h"
#include "ui/details/details_drawer_model.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/toolkit/url_opener.h"

namespace tolvane::ui {

namespace {

using Kind = DetailsActionKind;

DetailsAction item(Kind kind, std::string_view source) {
  DetailsAction action;
  action.kind = kind;
  action.label = std::string(tr(source));
  return action;
}

// An address that is not a web address adds no entry, so callers can pass whatever the profile
// yields, an empty text included.
void add_link(std::vector<DetailsAction>& items, std::string_view source, std::string url) {
  if (!model::is_web_address(url)) return;
  DetailsAction link = item(Kind::Link, source);
  link.url = std::move(url);
  items.push_back(std::move(link));
}

// Install, unless the app's row says its build is blocked.
void send_install(LauncherApp& app, std::string_view app_id) {
  // The build is looked up again at the moment of sending, since the action comes from a list
  // built earlier. An app without a row is still sent.
  const AppRow* row = app.row_index.find(app.apps, app_id);
  if (row != nullptr && build_blocked(*row)) return;
  app.backend->submit(native::request::Install{std::string(app_id), app.profile});
}

}  // namespace

std::vector<DetailsAction> download_options(const AppRow& row, std::uint8_t platform_os, std::uint8_t platform_arch) {
  std::vector<DetailsAction> options;
  const model::Release* release = known_release(row);
  const auto os = static_cast<model::HostOs>(platform_os);
  if (release == nullptr || os == model::HostOs::Unsupported) return options;
  // The asset choice is given the app's aliases as well as its id.
  std::vector<std::string> names{row.app->id};
  names.insert(names.end(), row.app->aliases.begin(), row.app->aliases.end());
  const model::HostPlatform host{os, static_cast<model::HostArch>(platform_arch)};
  for (const model::PackageKind kind : default_package_kinds(os)) {
    // One kind is asked for at a time, so that every kind with a fitting asset gets its own entry;
    // asking for all of them together would yield a single choice.
    const model::PackageKind single[] = {kind};
    const auto choice = model::choose_asset(*release, names, host, single);
    if (!choice || !model::is_web_address(choice->asset->url)) continue;
    DetailsAction option = item(Kind::DownloadOption, native::package_kind_label(kind));
    option.label += " · " + byte_size_text(choice->asset->size);
    option.url = choice->asset->url;
    options.push_back(std::move(option));
  }
  return options;
}

std::vector<DetailsAction> details_action_items(const LauncherApp& app, const AppRow& row, AppState state,
                                                bool link_items) {
  std::vector<DetailsAction> items;
  const bool release_known = known_release(row) != nullptr;
  const bool blocked = build_blocked(row);
  if (release_known) items.push_back(item(Kind::ReleaseNotes, "Release notes"));
  // Offered where a complete installer is kept and no partial download is present, and the app can
  // still be installed or updated.
  if (app.installs_supported && row.installer_kept && !row.partial_download.present && !blocked &&
      (state == AppState::Available || state == AppState::UpdateAvailable)) {
    items.push_back(item(Kind::DownloadAgain, "Download again"));
  }
  if (app.installs_supported && is_installed_state(state)) {
    items.push_back(item(Kind::Open, "Open"));
    items.push_back(item(Kind::Reveal, app.reveal_label));
    if (state == AppState::UpToDate) {
      DetailsAction reinstall = item(Kind::Reinstall, "Reinstall");
      // A blocked build leaves the entry in the menu but disabled.
      reinstall.enabled = !blocked;
      items.push_back(std::move(reinstall));
    }
    DetailsAction uninstall = item(Kind::Uninstall, "Uninstall…");
    uninstall.separator_before = true;
    uninstall.danger = true;
    items.push_back(std::move(uninstall));
  }
  // Where the launcher cannot install, the packages are offered as plain downloads instead.
  if (!app.installs_supported && release_known) {
    std::vector<DetailsAction> options = download_options(row, app.platform_os, app.platform_arch);
    if (!options.empty()) options.front().separator_before = true;
    for (DetailsAction& option : options) items.push_back(std::move(option));
  }
  if (link_items) {
    // Remembers where the links begin: add_link may add none, and then no entry may be marked.
    const std::size_t first = items.size();
    if (app.profile->catalog_override) {
      // A catalog product has this one link at most, and none when no page is given for the
      // language.
      if (auto page = localized_product_page(*app.profile, row.id(), current_language().code)) {
        add_link(items, "Product page", std::move(*page));
      }
    } else {
      add_link(items, "Website", model::product_page_url(*app.profile, row.id()));
      add_link(items, "GitHub repository", model::repository_page_url(*app.profile, *row.app));
      add_link(items, "All releases", model::releases_page_url(*app.profile, *row.app));
    }
    if (items.size() > first) items[first].separator_before = true;
  }
  DetailsAction hide =
      app.settings.hidden.contains(row.id()) ? item(Kind::Unhide, "Unhide App") : item(Kind::Hide, "Hide App");
  hide.separator_before = true;
  items.push_back(std::move(hide));
  return items;
}

std::string apply_details_action(LauncherApp& app, std::string_view app_id, const DetailsAction& action) {
  // The id is copied once, as the requests and dialogs below take a string and not a view.
  const std::string id(app_id);
  switch (action.kind) {
    case Kind::ReleaseNotes:
      app.dialog = dialog::ReleaseNotes{id};
      break;
    case Kind::DownloadAgain:
      // The cancel must go first: sent after the install, it would name the same app and could hit
      // the new job.
      app.backend->submit(native::request::Cancel{id});
      send_install(app, app_id);
      break;
    case Kind::Open:
      app.backend->submit(native::request::Launch{id});
      break;
    case Kind::Reveal:
      app.backend->submit(native::request::Reveal{id});
      break;
    case Kind::Reinstall:
      // The flag is tested here too, so a disabled entry does nothing even if the caller applies
      // it.
      if (action.enabled) send_install(app, app_id);
      break;
    case Kind::Uninstall:
      app.dialog = dialog::Uninstall{id};
      break;
    case Kind::DownloadOption:
    case Kind::Link:
      return action.url;
    case Kind::Hide:
      app.settings.hidden.insert(id);
      break;
    case Kind::Unhide:
      app.settings.hidden.erase(id);
      break;
  }
  // An empty text tells the caller that there is no address to open.
  return {};
}

}  // namespace tolvane::ui
