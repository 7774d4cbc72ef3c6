/*
 * Draws the navigation pane and the badges on library cards, and writes what the user does back
 * into the app's settings. navigation_panel opens the side panel, navigation_pane puts the search
 * field and the rows in it, and each row is measured, drawn and then checked for a click. The
 * search field comes before library_facts, so the counts follow the text typed in the same frame.
 * card_badges runs separately for a card and, once the card has been shown long enough, adds its
 * key to the seen apps, which the pane's next facts take into account.
 */
#include "ui/kes_navigation/navigation_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bidi/bidi_layout.h"
#include "ui/app/seen_key.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/kes_navigation/card_badges_model.h"
#include "ui/kes_navigation/navigation_model.h"
#include "ui/text/text_engine.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {
namespace {

constexpr float kRowButtonHeight = 30.0f;
constexpr Vec2 kCountMargin{6.0f, 2.0f};
constexpr float kCountRadius = 8.0f;
constexpr float kLabelMargin = 5.0f;  // above and below a label of more than one line
// An endless width, for measuring text that must stay on one line.
constexpr float kUnwrapped = std::numeric_limits<float>::infinity();

bool arabic() { return current_language().code == "ar"; }

void search_field(Ui& ui, LauncherApp& app, bool rtl, bool focus) {
  TextFieldOptions options;
  options.margin_x = ui.style().spacing.button_padding.x + 4.0f;
  options.hint = tr("Search apps\u2026");
  options.rtl = rtl;
  options.take_focus = focus;
  ui.text_field("kesmark-pane-search", app.search_query, options);
}

// The height is measured and the label painted with this one font; with two, a strong label could
// wrap onto a line that the row has no room for.
bidi::FontId label_font(const Ui& ui, const NavigationRow& row) {
  return navigation_label_tone(row).strong ? bidi::FontId{ui.style().font(TextStyle::Button).size, "semibold"}
                                           : ui.style().font(TextStyle::Button);
}

float label_pad(const Ui& ui) { return ui.style().spacing.button_padding.x + 4.0f; }

// The room for the label of a button that starts with `available` points left in its row.
float label_room(const Ui& ui, float available) {
  // The floor keeps the wrap width positive when the padding takes up more than the whole button.
  return std::max(1.0f, navigation_button_width(available) - 2 * label_pad(ui));
}

// How tall a row is: its button's, whose label wraps onto further lines rather than being cut, so
// that every catalog's labels read whole at the pane's default width. Measured before the row is
// laid out, from what goes before the button in it.
float row_height(Ui& ui, const NavigationRow& row, bool rtl) {
  const float spacing = ui.style().spacing.item_spacing.x;
  const bidi::FontId body = ui.style().font(TextStyle::Body);
  // This has to add up the same parts that navigation_rows puts before the button, or the label
  // would wrap differently here. With 260 available, a dot of 6, an icon of 14 and a spacing of 8,
  // 36 goes before; the button gets 224 - 42 = 182, and a padding of 12 on each side leaves 158
  // for the label.
  float before = 0.0f;
  if (row.marked) before += ui.text_engine().layout_paragraphs("\u2022", false, body, kUnwrapped)->width + spacing;
  if (!row.icon.empty())
    before += ui.text_engine().layout_paragraphs(row.icon, false, body, kUnwrapped)->width + spacing;
  const float room = label_room(ui, ui.available_width() - before);
  const float text = ui.text_engine().layout_paragraphs(row.label, rtl, label_font(ui, row), room)->height;
  // A label 34 high asks for 34 + 10 = 44, which wins over the 30 of a plain row.
  return std::max({kRowButtonHeight, text + 2 * kLabelMargin, ui.style().spacing.interaction_size.y});
}

Response row_button(Ui& ui, const NavigationRow& row, bool selected, bool rtl, float height) {
  const float width = navigation_button_width(ui.available_width());
  const float room = label_room(ui, ui.available_width());
  const Response r = ui.allocate(row.key, {width, std::max(kRowButtonHeight, height)}, Sense::Click);
  const Visuals& visuals = ui.visuals();
  const InteractionState state = interaction_state(r.hovered, r.held, r.focused, r.clicked);
  const BidiButtonLook look = bidi_button_look(visuals, selected ? BidiButtonStyle::Selected : BidiButtonStyle::Quiet,
                                               state, r.hovered, r.held);
  if (look.fill) ui.fill_rect(r.rect.expand(look.expansion), *look.fill, look.corner_radius);
  const NavigationLabelTone tone = navigation_label_tone(row);
  // Weak is tested first, so a row with no apps is dimmed. In rows from count_categories the two
  // do not meet, since a mark needs at least one counted app.
  const Colour colour = tone.weak     ? visuals.weak_text()
                        : tone.strong ? tone_colour(visuals, BidiTone::Strong)
                                      : look.text;
  // A label longer than its highlight goes on over more lines, clear of the count.
  const float pad = label_pad(ui);
  const TextHandle& label = ui.text_handle(row.label, rtl, label_font(ui, row), room);
  const float top = r.rect.centre().y - label.height() / 2;
  ui.paint_text(label, {r.rect.left + pad, top, r.rect.right - pad, top + label.height()},
                rtl ? BidiAlign::Right : BidiAlign::Left, colour);
  WidgetRecord record;
  record.id = row.key;
  record.text = row.label;
  // The count beside the row is read with it, not as an object of its own.
  record.label = row.label + " " + std::to_string(row.count);
  record.role = WidgetRole::SelectableItem;
  record.selected = selected;
  record.tone = tone.strong && tone.weak ? "strong-weak" : tone.strong ? "strong" : tone.weak ? "weak" : "normal";
  ui.record(r, std::move(record));
  ui.pointing_hand(r);
  return r;
}

void row_count(Ui& ui, const NavigationRow& row) {
  const std::string count = std::to_string(row.count);
  const TextHandle& text = ui.text_handle(count, false, ui.style().font(TextStyle::Small));
  // The prefix gives the count an id of its own beside the button, which uses the bare key.
  const Response r = ui.allocate("count-" + row.key,
                                 {text.width() + 2 * kCountMargin.x, text.height() + 2 * kCountMargin.y}, Sense::Hover);
  ui.fill_rect(r.rect, ui.visuals().faint_bg, kCountRadius);
  const Rect inner = r.rect.expand(-1.0f);
  ui.paint_text(text, {inner.left, r.rect.top + kCountMargin.y, inner.right, r.rect.bottom - kCountMargin.y},
                BidiAlign::Center, ui.visuals().weak_text());
  WidgetRecord record;
  record.id = "count-" + row.key;
  record.text = count;
  record.role = WidgetRole::Label;
  record.tone = "count";
  record.decorative = true;
  ui.record(r, std::move(record));
}

// With `focus_selected` (the arrows moved the selection), focus follows it to the selected row.
void navigation_rows(Ui& ui, LauncherApp& app, const std::vector<NavigationRow>& rows, bool rtl, bool focus_selected) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const NavigationRow& row = rows[i];
    if (separator_before_row(i, row)) ui.separator();
    const bool selected = row.key == app.settings.kesmark.selected_navigation;
    // Measured before the row begins and then given to both the row and its button, so that they
    // agree.
    const float height = row_height(ui, row, rtl);
    bool clicked = false;
    ui.row(
        rtl,
        [&](Ui& line) {
          const bidi::FontId body = line.style().font(TextStyle::Body);
          if (row.marked) {
            const TextHandle& dot = line.text_handle("\u2022", false, body);
            const Response d = line.allocate("dot-" + row.key, {dot.width(), dot.height()}, Sense::Hover);
            line.paint_text(dot, d.rect, BidiAlign::Left, line.visuals().selection.bg_fill);
            WidgetRecord record;
            record.id = "dot-" + row.key;
            record.text = "\u2022";
            record.role = WidgetRole::Label;
            record.tone = "accent";
            record.decorative = true;
            line.record(d, std::move(record));
          }
          if (!row.icon.empty()) {
            const Response glyph = bidi_label(line, row.icon, false, body, BidiTone::Normal, BidiAlign::Left);
            // A picture of the row's meaning, which its name already says.
            if (WidgetRecord* last = line.gui().widget_log().last(); last != nullptr && last->rect == glyph.rect) {
              // The matching rect shows that the last record is the glyph's own before it is
              // changed.
              last->decorative = true;
            }
          }
          const Response button = row_button(line, row, selected, rtl, height);
          clicked = button.clicked;
          if (selected && focus_selected) line.gui().request_focus(button.uid);
          row_count(line, row);
        },
        height);
    // Applied after the row is drawn, so the clicked row takes its selected look in the next
    // frame.
    if (clicked) app.settings.kesmark.selected_navigation = row.key;
  }
}

}  // namespace

void navigation_pane(Ui& ui, bool ltr, LauncherApp& app, bool focus_search) {
  const bool rtl = !ltr;
  const bidi::FontId heading{20.0f, std::string(ui.style().font(TextStyle::Body).family)};
  bidi_label(ui, tr("Apps"), rtl, heading, BidiTone::Strong, rtl ? BidiAlign::Right : BidiAlign::Left);
  search_field(ui, app, rtl, focus_search);
  ui.add_space({0.0f, 8.0f});
  // Held for the whole pane: rows refers into these facts, and the pointer keeps them alive even
  // if the cache is replaced meanwhile.
  const std::shared_ptr<const LibraryFacts> facts = library_facts(app);
  const std::vector<NavigationRow>& rows = facts->categories;
  Gui& gui = ui.gui();
  // Up and Down step through the rows while focus is in the pane and no menu is open.
  bool stepped = false;
  // These tests come before consume_shortcut, so an arrow key that is not meant for the pane is
  // left for other widgets.
  if (!gui.text_input_focused() && !app.dialog && !app.details_app && !gui.popup_open() && ui.focus_within()) {
    int step = 0;
    if (gui.consume_shortcut({}, Key::Down)) {
      step = 1;
    } else if (gui.consume_shortcut({}, Key::Up)) {
      step = -1;
    }
    if (step != 0) {
      if (std::optional<std::string> key =
              stepped_navigation_key(rows, app.settings.kesmark.selected_navigation, step)) {
        // Set before the rows are drawn, so the new row is highlighted and takes focus in this
        // same frame.
        app.settings.kesmark.selected_navigation = std::move(*key);
        stepped = true;
      }
    }
  }
  ui.scroll_area("kesmark-navigation-rows", ScrollOptions::filling(false), [&](Ui& area) {
    if (!app.awaiting_catalog) navigation_rows(area, app, rows, rtl, stepped);
  });
}

void navigation_panel(Gui& gui, LauncherApp& app) {
  KesSettings& kes = app.settings.kesmark;
  // Read before the visibility test, since Ctrl+F also has to open a hidden pane.
  const bool focus = gui.consume_shortcut({.ctrl = true}, Key::F);
  if (focus) kes.navigation_visible = true;
  if (!kes.navigation_visible) return;
  const bool rtl = arabic();
  PanelOptions options;
  options.initial = navigation_start_width(kes.navigation_width);
  options.min = kNavigationMinWidth;
  options.max = kNavigationMaxWidth;
  options.resizable = true;
  const Rect rect =
      gui.side_panel("kesmark-navigation", rtl ? PanelSide::Right : PanelSide::Left, options, [&](Ui& ui) {
        ui.accessible_container(WidgetRole::Region, "navigation", tr("Navigation"), [&](Ui&) {
          ui.add_space({0.0f, 8.0f});
          ui.column(rtl, [&](Ui& column) { navigation_pane(column, !rtl, app, focus); });
        });
      });
  // Stored after the panel is drawn, so that a resize becomes the next frame's starting width. A
  // hidden pane returns above and keeps its last width.
  kes.navigation_width = static_cast<std::uint16_t>(navigation_stored_width(rect.width()));
}

void card_badges(Ui& ui, LauncherApp& app, const AppRow& row) {
  const bool rtl = arabic();
  const BidiAlign align = rtl ? BidiAlign::Right : BidiAlign::Left;
  // One look at the catalog product serves the badges and the seen key.
  CardBadges badges;
  std::string key;
  // Both results are taken inside the visit, so no pointer to the product is kept after it. Null
  // stands for an app that is not in the catalog.
  const auto from_product = [&](const model::RepositoryProduct* product) {
    badges = card_badges_for(app, row, product);
    key = seen_key(product, row.id());
  };
  if (!model::visit_repository_product(row.id(), [&](const model::RepositoryProduct& p) { from_product(&p); })) {
    from_product(nullptr);
  }
  const bidi::FontId small = ui.style().font(TextStyle::Small);
  const bidi::FontId body = ui.style().font(TextStyle::Body);
  std::optional<Rect> drawn;
  const auto note = [&](const Response& r) {
    // Grows to cover each badge drawn: {10, 20, 60, 34} and {10, 36, 90, 50} give {10, 20, 90,
    // 50}, in the order left, top, right, bottom.
    drawn = drawn ? Rect{std::min(drawn->left, r.rect.left), std::min(drawn->top, r.rect.top),
                         std::max(drawn->right, r.rect.right), std::max(drawn->bottom, r.rect.bottom)}
                  : r.rect;
  };
  if (badges.is_new) note(bidi_label(ui, tr("New"), rtl, small, BidiTone::Strong, align));
  if (badges.repository) note(bidi_label(ui, *badges.repository, rtl, small, BidiTone::Weak, align));
  if (badges.delisted) note(bidi_label(ui, tr("No longer listed"), rtl, body, BidiTone::Normal, align));
  if (badges.unsupported_source) {
    note(bidi_label(ui, tr("Not supported by this Tolvane version"), rtl, body, BidiTone::Normal, align));
  }
  // The card is on screen when what it drew (or its place, with no badge) lies in the clip area.
  const Vec2 at = ui.cursor();
  const Rect area = drawn.value_or(Rect{at.x, at.y, at.x + std::max(1.0f, ui.available_width()), at.y + 1.0f});
  Gui& gui = ui.gui();
  // One map serves all the cards and lasts between frames; a card's entry is found by its seen
  // key.
  SeenTimesMemory& memory = gui.memory().get_or_insert<SeenTimesMemory>(kSeenTimesMemoryId);
  // The badge is needed too: once the key is in seen_apps, the next call is untimed and drops the
  // card's entry from the map.
  const bool timed = seen_timer_eligible(app, ui.is_visible(area)) && badges.is_new;
  switch (advance_seen_timer(memory, key, timed, gui.now())) {
    case SeenStep::Seen:
      // The set grows, so made_for no longer holds and library_facts builds the rows again, with
      // this app no longer counted as new.
      app.settings.kesmark.seen_apps.insert(key);
      // The badge and the pane's count go with this frame's change: the next frame shows them gone.
      gui.request_repaint(RepaintDelay::Now);
      break;
    case SeenStep::Waiting:
      // The timer moves only when a frame draws the card, so another frame is asked for. If
      // kSeenRepaintSeconds were longer than kSeenGapSeconds, a window with no other activity
      // would restart the count each time.
      gui.repaint().request_after(gui.now(), kSeenRepaintSeconds);
      break;
    case SeenStep::Idle:
      break;
  }
}

}  // namespace tolvane::ui
