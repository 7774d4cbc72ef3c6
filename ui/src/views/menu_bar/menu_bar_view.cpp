/*
 * Builds the top panel with its four menus and turns clicks into changes of the shared LauncherApp
 * or into calls on the backend, the toolkit and the platform hooks. menu_panel opens each menu
 * through menu, which ties a button to a popup and runs the given content inside it; the View menu
 * uses the same helper again for its submenus. Entries take effect during the draw in which they
 * are clicked, by writing settings or the dialog straight into the app.
 */
#include "ui/views/menu_bar/menu_bar_view.h"

#include <algorithm>
#include <string>

#include "bidi/bidi_layout.h"

#include "ui/app/refresh_requests.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/kes_about/about.h"
#include "ui/kes_about/machine_report_model.h"
#include "ui/text/text_engine.h"
#include "ui/views/menu_bar/menu_bar_model.h"
#include "ui/widgets/bidi_widget_model.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {
namespace {

// Shared by titles, choices, the check box and the shortcut entries, so that their rows match in
// height.
constexpr float kItemHeight = 28.0f;
constexpr float kCheckSize = 14.0f;

bool arabic() { return current_language().code == "ar"; }

// A menu title or submenu opener, and its popup. Entries are known by their English text or their
// value, never by what they show: a language chosen here changes every text.
void menu(Ui& ui, std::string_view source_title, bool submenu, const std::function<void(Ui&)>& content) {
  const bool rtl = arabic();
  const Response opener = ui.keyed(source_title, [&](Ui& k) {
    return bidi_button(k, tr(source_title), rtl, submenu ? BidiButtonStyle::Standard : BidiButtonStyle::Quiet, 0.0f,
                       kItemHeight);
  });
  const std::string id = "menu-" + std::string(source_title);
  // content refers to the caller's lambda, and the lambdas here capture by reference, so they hold
  // good only for the length of this call and must not be kept.
  ui.popup_menu(id, opener, submenu, rtl, [&](Ui& popup) { popup.column(rtl, content); });
}

// Draws one choice of a submenu. The key identifies the button and need not be what is shown; on a
// click the choice is applied first and the menu closed after it.
void choice_item(Ui& ui, std::string_view key, std::string_view shown, const std::function<void()>& pick) {
  if (ui.keyed(key, [&](Ui& k) {
          return bidi_button(k, shown, arabic(), BidiButtonStyle::Standard, 0.0f, kItemHeight);
        }).clicked) {
    pick();
    ui.close_menu();
  }
}

// The toolkit's check box: a square with a tick when set, and the label beside it.
bool check_box(Ui& ui, std::string_view label, bool& value) {
  const bool rtl = arabic();
  const bidi::FontId font = ui.style().font(TextStyle::Body);
  const TextHandle& text = ui.text_handle(label, rtl, font);
  const float gap = ui.style().spacing.icon_spacing;
  // The whole row takes the click, label included. With a spacing of 6 and a label 80 wide it asks
  // for 14 + 6 + 80 = 100, and it is at least 28 high even when the text is lower.
  const Response r =
      ui.allocate(label, {kCheckSize + gap + text.width(), std::max(kItemHeight, text.height())}, Sense::Click);
  const Visuals& visuals = ui.visuals();
  // The box sits on the edge where reading starts: right to left, with that edge at 200, its
  // centre is at 193.
  const Rect box =
      rtl ? Rect::from_centre_size({r.rect.right - kCheckSize / 2, r.rect.centre().y}, {kCheckSize, kCheckSize})
          : Rect::from_centre_size({r.rect.left + kCheckSize / 2, r.rect.centre().y}, {kCheckSize, kCheckSize});
  const WidgetVisuals& look = r.hovered ? visuals.hovered : visuals.inactive;
  ui.fill_rect(box, look.bg_fill, 2.0f);
  ui.stroke_rect(box, look.bg_stroke, 2.0f);
  if (value) {
    const Stroke tick{2.0f, look.fg_stroke.colour};
    const Vec2 c = box.centre();
    ui.line({c.x - 4, c.y}, {c.x - 1, c.y + 3}, tick);
    ui.line({c.x - 1, c.y + 3}, {c.x + 4, c.y - 3}, tick);
  }
  // Beside the box, whatever width the layout gave the row.
  const float text_left = rtl ? box.left - gap - text.width() : box.right + gap;
  ui.paint_text(text,
                Rect::from_min_size({text_left, r.rect.centre().y - text.height() / 2}, {text.width(), text.height()}),
                rtl ? BidiAlign::Right : BidiAlign::Left, visuals.text_colour());
  // Applied before the record is filled, so that the record of a click already holds the new
  // value.
  if (r.clicked) value = !value;
  WidgetRecord record;
  record.id = std::string(label);
  record.text = std::string(label);
  record.role = WidgetRole::CheckBox;
  record.selected = value;
  record.checked = value;
  record.tone = "check-box";
  ui.record(r, std::move(record));
  return r.clicked;
}

// An entry with its keyboard shortcut, both inside one bar so that they never overlap, whichever
// way the interface reads; the shortcut reads left to right in both.
bool shortcut_menu_item(Ui& ui, std::string_view english_text, std::string_view shortcut) {
  const bool rtl = arabic();
  const std::string_view text = tr(english_text);
  const TextHandle& label = ui.text_handle(text, rtl, ui.style().font(TextStyle::Button));
  const TextHandle& keys = ui.text_handle(shortcut, false, ui.style().font(TextStyle::Small));
  const Spacing& spacing = ui.style().spacing;
  const Vec2 text_size{label.width(), label.height()};
  const Vec2 keys_size{keys.width(), keys.height()};
  const float width = shortcut_entry_width(text_size.x, keys_size.x, spacing.button_padding.x);
  // The width already contains the padding at both ends, while bidi_button_size is given content
  // and spacing separately, so the padding comes off again: 200 with a padding of 8 passes 184 as
  // content.
  const Vec2 size = bidi_button_size({width - 2 * spacing.button_padding.x, text_size.y}, spacing, width, kItemHeight);
  const Response response = ui.keyed(english_text, [&](Ui& k) { return k.allocate(text, size, Sense::Click); });
  // Placed within the rectangle that was handed out, not the size that was asked for, so in a
  // wider bar the shortcut still goes to the end edge.
  const ShortcutEntryLayout placed =
      shortcut_entry_layout(response.rect, text_size, keys_size, spacing.button_padding.x, rtl);
  if (ui.is_visible(response.rect)) {
    const BidiButtonLook look =
        bidi_button_look(ui.visuals(), BidiButtonStyle::Quiet,
                         interaction_state(response.hovered, response.held, response.focused, response.clicked),
                         response.hovered, response.held);
    if (look.fill) ui.fill_rect(response.rect.expand(look.expansion), *look.fill, look.corner_radius);
    ui.paint_text(label, placed.text, BidiAlign::Center, look.text);
    ui.paint_text(keys, placed.shortcut, BidiAlign::Center, tone_colour(ui.visuals(), BidiTone::Weak));
  }
  WidgetRecord record;
  record.id = std::string(text);
  record.text = std::string(text);
  record.label = std::string(text);
  record.role = WidgetRole::Button;
  record.enabled = ui.enabled();
  record.tone = std::string(bidi_button_style_name(BidiButtonStyle::Standard));
  ui.record(response, std::move(record));
  // The shortcut is recorded as a label of its own, over its part of the bar. clicked is cleared
  // so that one click is not reported twice.
  Response shortcut_response = response;
  shortcut_response.rect = placed.shortcut;
  shortcut_response.clicked = false;
  ui.record(shortcut_response, label_record(shortcut, bidi_tone_name(BidiTone::Weak), ui.enabled()));
  if (ui.enabled()) ui.pointing_hand(response);
  if (!response.clicked) return false;
  // Closed before returning, so the caller's action runs after the close, the reverse of
  // choice_item.
  ui.close_menu();
  return true;
}

void file_menu(Ui& ui, LauncherApp& app, const PlatformHooks& hooks) {
  if (shortcut_menu_item(ui, "Refresh catalog", "Ctrl+R")) request_refresh(app);
  if (menu_item(ui, "Open downloads folder")) {
    app.backend->submit(native::request::DownloadCache{native::DownloadCacheAction::Open});
  }
  ui.separator();
  // The platform may leave request_quit unset; the entry is still drawn, but a click on it then
  // does nothing.
  if (menu_item(ui, "Quit") && hooks.request_quit) hooks.request_quit();
}

void view_menu(Ui& ui, LauncherApp& app) {
  menu(ui, "Language", true, [&](Ui& sub) {
    for (const auto& choice : language_choices()) {
      // Keyed by the language code and shown as it stands, unlike the theme and layout entries
      // below, which are keyed by their English text and shown through tr.
      choice_item(sub, choice.value, choice.text, [&] { app.settings.language = std::string(choice.value); });
    }
  });
  menu(ui, "Theme", true, [&](Ui& sub) {
    for (const auto& choice : theme_choices()) {
      choice_item(sub, choice.text, tr(choice.text), [&] { app.settings.theme = choice.value; });
    }
  });
  menu(ui, "Layout", true, [&](Ui& sub) {
    for (const auto& choice : layout_choices()) {
      choice_item(sub, choice.text, tr(choice.text), [&] { app.settings.view = choice.value; });
    }
  });
  ui.separator();
  // check_box changes the setting itself through the reference; its result serves only to close
  // the menu after a click.
  if (ui.keyed("Navigation pane",
               [&](Ui& k) { return check_box(k, tr("Navigation pane"), app.settings.kesmark.navigation_visible); })) {
    ui.close_menu();
  }
}

void tools_menu(Ui& ui, LauncherApp& app) {
  if (menu_item(ui, "This computer\u2026")) app.dialog = dialog::Settings{.show_computer = true};
  const bool enabled = app.computer_report.has_value();
  // Without a report the entry is still drawn, but disabled. The second test of the report inside
  // guards the dereference on its own, whatever the scope does with clicks.
  ui.enable_scope(enabled, [&](Ui& scope) {
    if (menu_item(scope, "Copy machine report") && app.computer_report) {
      // Making the text can fail; the clipboard is then left as it was.
      if (const Result<std::string> text = profile_report_text(*app.computer_report)) scope.gui().copy_text(*text);
    }
  });
}

void help_menu(Ui& ui, LauncherApp& app) {
  if (menu_item(ui, "Tolvane product page")) {
    // The page is looked up for the current language, and when there is none the click opens
    // nothing.
    if (const auto page = localized_product_page(*app.profile, "tolvane", current_language().code))
      ui.gui().open_url(*page);
  }
  // Worked out anew at each draw of the menu. The same value enables the entry and names the app
  // in the dialog, so the two cannot disagree.
  const std::optional<std::string> notes_app = release_notes_app(app);
  ui.enable_scope(notes_app.has_value(), [&](Ui& scope) {
    if (menu_item(scope, "Release notes of the selected app") && notes_app)
      app.dialog = dialog::ReleaseNotes{*notes_app};
  });
  // Makes the same request as "Refresh catalog" in the File menu.
  if (menu_item(ui, "Check for Tolvane updates")) request_refresh(app);
  if (menu_item(ui, "About Tolvane")) open_about(app, ui.gui());
}

}  // namespace

Rect menu_panel(Gui& gui, LauncherApp& app, const PlatformHooks& hooks) {
  return gui.top_panel("kesmark-menu", PanelOptions{.min = 20.0f}, [&](Ui& ui) {
    // The container's own Ui argument is unused: the row is laid out in the panel's ui, and the
    // container only groups the titles under a translated name.
    ui.accessible_container(WidgetRole::MenuBar, "menu-bar", tr("Menu bar"), [&](Ui&) {
      ui.row(arabic(), [&](Ui& bar) {
        menu(bar, "File", false, [&](Ui& m) { file_menu(m, app, hooks); });
        menu(bar, "View", false, [&](Ui& m) { view_menu(m, app); });
        menu(bar, "Tools", false, [&](Ui& m) { tools_menu(m, app); });
        menu(bar, "Help", false, [&](Ui& m) { help_menu(m, app); });
      });
    });
  });
}

}  // namespace tolvane::ui
