// The settings page of a catalog profile: choices, switches, the download cache, the test-channel
// line, the repositories, the about entry and the machine report.

#include <string>
#include <type_traits>
#include <variant>

#include "native/backend/backend_request.h"
#include "ui/app/format.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/kes_about/about.h"
#include "ui/kes_about/machine_report.h"
#include "ui/kes_repositories/repository_list.h"
#include "ui/views/settings_page.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/scoped_buttons.h"

namespace tolvane::ui {

namespace {

constexpr float kSectionGap = 12.0f;

// What a choice is known by: its value (a language code, or the number of an enumerator).
template <typename T>
std::string choice_key(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value;
  } else {
    return std::to_string(static_cast<int>(value));
  }
}

struct Page {
  Ui& ui;
  bool rtl;
  BidiAlign align;

  void title(std::string_view text) const {
    bidi_label(ui, text, rtl, ui.style().font(TextStyle::Body), BidiTone::Normal, align);
  }
  void line(std::string_view text) const { title(text); }
  // One selectable label per value, known by `name` and the value; a click on another value
  // stores it.
  template <typename T>
  void choices(std::string_view name, T& value, std::initializer_list<std::pair<T, std::string_view>> items) const {
    // The arrows move between the choices of one setting, by where they lie on screen.
    ui.id_scope(name, [&](Ui& scope) {
      scope.focus_group(name, [&](Ui& group) {
        group.row(rtl, [&](Ui& row) {
          for (const auto& entry : items) {
            // Named references: a lambda below cannot capture a structured binding in every compiler.
            const auto& item = entry.first;
            const auto& text = entry.second;
            const bool selected = item == value;
            const Response choice = row.keyed(choice_key(item), [&](Ui& k) {
              return bidi_button(k, text, rtl, selected ? BidiButtonStyle::Selected : BidiButtonStyle::Quiet, 0.0f,
                                 0.0f);
            });
            if (choice.clicked && !selected) value = item;
          }
        });
      });
    });
  }
};

void download_cache(const Page& page, LauncherApp& app, const DownloadCacheMemory& cache) {
  Ui& ui = page.ui;
  const std::string& folder = cache.state.folder;
  const bool active = cache.state.downloads_running;
  page.title(tr("Download cache folder"));
  const Response path = bidi_label(ui, folder.empty() ? tr("Loading\u2026") : std::string_view(folder), false,
                                   ui.style().font(TextStyle::Body), BidiTone::Normal, page.align);
  ui.hover_text(path, folder);
  ui.row(page.rtl, [&](Ui& row) {
    if (row.keyed("open-cache",
                  [&](Ui& k) { return bidi_button(k, tr("Open"), page.rtl, BidiButtonStyle::Standard, 90.0f, 32.0f); })
            .clicked) {
      app.backend->submit(native::request::DownloadCache{native::DownloadCacheAction::Open});
    }
    clear_cache_button(row, !active, page.rtl, *app.backend);
    bidi_label(row, format_size(cache.state.total_bytes, page.rtl), page.rtl, row.style().font(TextStyle::Body),
               BidiTone::Normal, BidiAlign::Left);
  });
  if (active) page.line(tr("Downloads are active; cache clearing is unavailable."));
  if (cache.state.error) {
    page.line(tr("The cache action could not be completed."));
    bidi_label(ui, *cache.state.error, page.rtl, ui.style().font(TextStyle::Body), BidiTone::Normal, page.align);
  }
}

}  // namespace

namespace {

void settings_general_body(Ui& ui, LauncherApp& app, bool rtl, const DownloadCacheMemory& cache) {
  const Page page{ui, rtl, rtl ? BidiAlign::Right : BidiAlign::Left};
  KesSettings& kes = app.settings.kesmark;

  page.title(tr("Language"));
  // The two names are shown in their own language, never translated.
  page.choices<std::string>("language", app.settings.language,
                            {{"en", "English"}, {"ar", "\u0627\u0644\u0639\u0631\u0628\u064a\u0629"}});
  page.title(tr("Theme"));
  page.choices(
      "theme", app.settings.theme,
      {{ThemeChoice::System, tr("System")}, {ThemeChoice::Light, tr("Light")}, {ThemeChoice::Dark, tr("Dark")}});
  page.title(tr("Update channel"));
  ui.row(rtl, [&](Ui& row) {
    row.keyed("beta", [&](Ui& k) { return bidi_button(k, tr("Beta"), rtl, BidiButtonStyle::Selected, 0.0f, 0.0f); });
    stable_channel_button(row, rtl);
  });
  settings_switch(ui, "reduce-motion", kes.reduce_motion, tr("Reduce motion"), rtl);
  page.title(tr("Check for updates automatically"));
  page.choices("automatic-checks", kes.automatic_checks,
               {{AutoCheck::Off, tr("Off")}, {AutoCheck::Daily, tr("Daily")}, {AutoCheck::Weekly, tr("Weekly")}});
  ui.add_space({0.0f, kSectionGap});
  download_cache(page, app, cache);
  settings_switch(ui, "keep-installers", kes.keep_installers, tr("Keep installers after installing"), rtl);
  ui.add_space({0.0f, kSectionGap});
  page.line(app.unsigned_test_channel ? tr("Unsigned test channel switch: active")
                                      : tr("Unsigned test channel switch: inactive"));
  ui.add_space({0.0f, kSectionGap});
  repositories_section(ui, app);
  about_entry(ui, app);
  // Opened for this computer: the page scrolls to its section, wherever it was left last time.
  auto* settings = app.dialog ? std::get_if<dialog::Settings>(&*app.dialog) : nullptr;
  if (settings != nullptr && settings->show_computer && ui.scroll_to_top(ui.cursor().y)) {
    settings->show_computer = false;
  }
  computer_panel(ui, app);
}

}  // namespace

void settings_general(Ui& ui, LauncherApp& app, bool rtl, const DownloadCacheMemory& cache) {
  ui.column(rtl, [&](Ui& column) { settings_general_body(column, app, rtl, cache); });
}

}  // namespace tolvane::ui
