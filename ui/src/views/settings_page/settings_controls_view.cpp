// The controls both settings pages are built from: the labelled row, the switch, the three
// drop-downs, the theme selector and the quit button.

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bidi/bidi_layout.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/text_engine.h"
#include "ui/views/settings_page.h"
#include "ui/views/settings_page_model.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/segmented_control.h"

namespace tolvane::ui {

namespace {

constexpr float kLanguageComboWidth = 180.0f;
constexpr float kCheckModeComboWidth = 150.0f;
constexpr float kPackageKindComboWidth = 210.0f;

BidiAlign start_align(bool rtl) { return rtl ? BidiAlign::Right : BidiAlign::Left; }

// What an entry of a drop-down is known by: its value (a language code, the number of an
// enumerator, or none).
std::string item_key(const std::string& value) { return value; }
template <typename T>
std::string item_key(const T& value) {
  return std::to_string(static_cast<int>(value));
}
template <typename T>
std::string item_key(const std::optional<T>& value) {
  return value ? item_key(*value) : std::string("none");
}

// A drop-down over `items`; a click on an entry whose value differs stores it.
template <typename T>
void combo(Ui& ui, std::string_view id, T& value, const ComboItems<T>& items, std::string_view closed_label,
           float width, bool rtl) {
  ui.combo(id, closed_label, rtl, width, [&](Ui& list) {
    for (const auto& entry : items) {
      // Named references: a lambda below cannot capture a structured binding in every compiler.
      const auto& item = entry.first;
      const auto& text = entry.second;
      const bool selected = item == value;
      const BidiButtonStyle style = selected ? BidiButtonStyle::Selected : BidiButtonStyle::Quiet;
      if (list.keyed(item_key(item), [&](Ui& k) { return bidi_button(k, text, rtl, style, k.available_width(), 0.0f); })
              .clicked) {
        if (!selected) value = item;
        list.close_menu();
      }
    }
  });
}

}  // namespace

void settings_row(Ui& ui, std::string_view label, float min_control_width, const std::function<void(Ui&)>& control) {
  const bool rtl = interface_is_arabic();
  const bidi::FontId body = ui.style().font(TextStyle::Body);
  const auto measured = ui.text_engine().layout_paragraphs(label, rtl, body, std::numeric_limits<float>::infinity());
  if (settings_row_wraps(measured->width, min_control_width, ui.style().spacing.item_spacing.x, ui.available_width())) {
    bidi_label(ui, label, rtl, body, BidiTone::Normal, start_align(rtl));
    control(ui);
    return;
  }
  ui.row(rtl, [&](Ui& row) {
    bidi_label(row, label, rtl, body, BidiTone::Normal, BidiAlign::Left);
    // The control sits at the far end of the row.
    row.row(!rtl, control);
  });
}

bool settings_switch(Ui& ui, std::string_view id, bool& value, std::string_view label, bool rtl,
                     std::string_view hover) {
  bool changed = false;
  ui.row(rtl, [&](Ui& row) {
    const Response box = row.checkbox(id, value, label);
    changed = box.clicked && row.enabled();
    const Response text =
        bidi_label(row, label, rtl, row.style().font(TextStyle::Body), BidiTone::Normal, BidiAlign::Left);
    row.hover_text(box, hover, rtl);
    row.hover_text(text, hover, rtl);
  });
  return changed;
}

void language_combo(Ui& ui, std::string& code, const LanguageCatalog* installed_cjk, bool rtl) {
  combo(ui, "language", code, language_combo_items(installed_cjk), language_label(code, installed_cjk),
        kLanguageComboWidth, rtl);
}

void check_mode_combo(Ui& ui, CheckEvery& every, bool rtl) {
  combo(ui, "every", every, check_mode_items(), check_mode_label(every), kCheckModeComboWidth, rtl);
}

void package_kind_combo(Ui& ui, std::optional<model::PackageKind>& kind, bool rtl) {
  combo(ui, "kind", kind, package_kind_items(), package_kind_label(kind), kPackageKindComboWidth, rtl);
}

void theme_selector(Ui& ui, ThemeChoice& theme, bool rtl) {
  std::vector<SegmentItem> items;
  for (const auto& [choice, label] : theme_segments(rtl)) {
    const std::string text(tr(label));
    items.push_back({static_cast<std::uint8_t>(choice), text, text, std::nullopt, std::nullopt});
  }
  std::uint8_t selection = static_cast<std::uint8_t>(theme);
  bool changed = false;
  std::vector<Rect> rects;
  segmented_control(ui, tr("Theme"), items, selection, standard_segment_colours(palette_for(ui.dark())), changed,
                    rects);
  frame_segments(ui, rects, rtl);
  if (changed) theme = static_cast<ThemeChoice>(selection);
}

}  // namespace tolvane::ui
