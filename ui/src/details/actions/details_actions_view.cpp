
/*
 * Draws the details menu and acts on clicks. details_actions gets the entries from
 * details_action_items, draws them in order and hands a clicked one to apply_details_action,
 * opening the address it may return. Links take a path of their own through menu_link_item, which
 * opens the address itself. Both paths draw with menu_button, and any choice closes the menu.
 */
#include "bidi/bidi_layout.h"
#include "ui/app/app_texts.h"
#include "ui/details/details_actions.h"
#include "ui/details/details_actions_model.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {

namespace {

constexpr float kMenuWidth = 200.0f;
constexpr float kItemHeight = 28.0f;
constexpr float kItemPadding = 10.0f;

// A full-width menu row with its label at the start edge, in `colour`.
Response menu_button(Ui& ui, std::string_view id, std::string_view label, Colour colour, std::string_view tone) {
  const bool rtl = arabic_by_code(current_language().code);
  const TextHandle& layout = ui.text_handle(label, rtl, ui.style().font(TextStyle::Body));
  // The row fills the menu and grows past it for a long label: a label 230 wide gives 250, with 10
  // of padding on either side.
  const float width = std::max(kMenuWidth, std::max(ui.available_width(), layout.width() + 2 * kItemPadding));
  const Response response = ui.allocate(id, {width, kItemHeight}, Sense::Click);
  if (ui.is_visible(response.rect)) {
    const Palette& palette = palette_for(ui.dark());
    if (response.hovered && ui.enabled()) ui.fill_rect(response.rect, palette.sunken);
    const float top = response.rect.centre().y - layout.height() / 2;
    // The start edge is the right one in a right-to-left language: in a row from 0 to 200, a label
    // 60 wide starts at 130 instead of 10.
    const float left = rtl ? response.rect.right - kItemPadding - layout.width() : response.rect.left + kItemPadding;
    ui.paint_text(layout, Rect::from_min_size({left, top}, {layout.width(), layout.height()}),
                  rtl ? bidi::BidiAlign::Right : bidi::BidiAlign::Left, colour);
  }
  // The record is made even for a row scrolled out of sight, so it sits outside the visibility
  // test.
  WidgetRecord record;
  record.id = std::string(id);
  record.text = std::string(label);
  record.role = WidgetRole::Button;
  record.enabled = ui.enabled();
  record.tone = std::string(tone);
  ui.record(response, std::move(record));
  if (ui.enabled()) ui.pointing_hand(response);
  return response;
}

// What an entry is, whatever its place in the menu: the entries follow the app's state, and one
// focused or found a moment ago keeps being that entry, or is gone.
std::string action_key(const DetailsAction& item) {
  switch (item.kind) {
    case DetailsActionKind::ReleaseNotes:
      return "release-notes";
    case DetailsActionKind::DownloadAgain:
      return "download-again";
    case DetailsActionKind::Open:
      return "open";
    case DetailsActionKind::Reveal:
      return "reveal";
    case DetailsActionKind::Reinstall:
      return "reinstall";
    case DetailsActionKind::Uninstall:
      return "uninstall";
    case DetailsActionKind::DownloadOption:
      // A menu can hold several downloads and several links, so the address is part of the key to
      // tell them apart.
      return "download-" + item.url;
    case DetailsActionKind::Link:
      return "link-" + item.url;
    case DetailsActionKind::Hide:
      return "hide";
    case DetailsActionKind::Unhide:
      return "unhide";
  }
  return "action";
}

}  // namespace

bool details_actions(Ui& ui, LauncherApp& app, const AppRow& row, AppState state, bool link_items) {
  const Palette& palette = palette_for(ui.dark());
  // The list is made once, before any click is handled. Hiding the app in the loop therefore does
  // not change the entries still to be drawn.
  const std::vector<DetailsAction> items = details_action_items(app, row, state, link_items);
  bool chosen = false;
  ui.column(
      false,
      [&](Ui& menu) {
        for (const DetailsAction& item : items) {
          if (item.separator_before) menu.separator();
          if (item.kind == DetailsActionKind::Link) {
            // The call stands before the "or": the other way round, an earlier choice would skip
            // it and the link would not be drawn.
            chosen = menu_link_item(menu, item.label, item.url) || chosen;
            continue;
          }
          const std::string id = "menu-" + action_key(item);
          // A disabled entry is still drawn and recorded, but gets no hover fill and no pointing
          // hand.
          const bool clicked = menu.enable_scope(item.enabled, [&](Ui& scope) {
            const Colour colour = item.danger ? palette.danger : scope.visuals().text_colour();
            return menu_button(scope, id, item.label, colour, item.danger ? "danger" : "menu").clicked;
          });
          if (!clicked) continue;
          const std::string url = apply_details_action(app, row.id(), item);
          if (!url.empty()) menu.gui().open_url(url);
          // The loop goes on after a choice, so that the remaining rows are laid out in this frame
          // as well.
          chosen = true;
        }
      },
      std::max(kMenuWidth, ui.available_width()));
  // Closed after the column is complete, not from within the loop.
  if (chosen) ui.close_menu();
  return chosen;
}

bool menu_link_item(Ui& ui, std::string_view label, std::string url) {
  // Known by its address: its label is translated.
  const bool clicked = ui.keyed("link-" + url, [&](Ui& k) {
                           // The label doubles as the widget's id; the key around it keeps two
                           // links with equal labels apart.
                           return menu_button(k, label, label, k.visuals().text_colour(), "menu");
                         }).clicked;
  if (clicked) ui.gui().open_url(url);
  return clicked;
}

}  // namespace tolvane::ui
