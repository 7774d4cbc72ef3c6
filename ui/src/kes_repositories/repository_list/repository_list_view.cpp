/*
 * Draws the settings section that lists the repositories, one box each, and gathers what the user
 * clicks. Each frame normalises the stored list, draws from a copy of it and applies the gathered
 * removal and move once the loop has ended. The enabled switch is the exception: it writes to the
 * stored list at once, which works because that list keeps its size and order while the boxes are
 * drawn. The add button only resets the state of the add-repository dialog; no repository is added
 * here.
 */
#include <string>

#include "ui/i18n/translation_catalog.h"
#include "ui/kes_repositories/add_repository_model.h"
#include "ui/kes_repositories/repository_list.h"
#include "ui/kes_repositories/repository_list_model.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/button_model.h"
#include "ui/widgets/scoped_buttons.h"

namespace tolvane::ui {

namespace {

constexpr float kBoxMargin = 6.0f;

// The reading direction and the alignment that goes with it, kept as a pair so that the helpers
// can't be given one without the other.
struct Direction {
  bool rtl;
  BidiAlign align;
};

Response label(Ui& ui, std::string_view text, const Direction& d, TextStyle style, BidiTone tone) {
  return bidi_label(ui, text, d.rtl, ui.style().font(style), tone, d.align);
}

// A plain button with a glyph; its accessible name says what it does.
Response glyph_move_button(Ui& ui, std::string_view glyph, std::string_view name, bool rtl) {
  return bidi_button(ui, glyph, rtl, BidiButtonStyle::Standard, 0.0f, 0.0f, name);
}

// index is the entry's place both in the shown copy and in stored, and the edits recorded here
// refer to positions before any removal or move.
void repository_box(Ui& ui, const feed::RepositoryConfig& entry, std::size_t index, std::size_t count,
                    std::vector<feed::RepositoryConfig>& stored, RepositoryEdits& edits, const Direction& d,
                    std::string_view language) {
  const Visuals& visuals = ui.visuals();
  ui.group(kBoxMargin, visuals.noninteractive.bg_stroke, visuals.noninteractive.corner_radius, d.rtl, [&](Ui& box) {
    box.row(d.rtl, [&](Ui& row) {
      bidi_label(row, d.rtl ? entry.name.ar : entry.name.en, d.rtl, row.style().font(TextStyle::Body), BidiTone::Strong,
                 BidiAlign::Left);
      if (entry.core)
        bidi_label(row, tr("Core"), d.rtl, row.style().font(TextStyle::Body), BidiTone::Normal, BidiAlign::Left);
    });
    bidi_label(box, entry.url, false, box.style().font(TextStyle::Body), BidiTone::Normal, d.align);
    label(box, repository_app_count(entry.product_count), d, TextStyle::Body, BidiTone::Normal);
    label(box, repository_refresh_line(entry, language), d, TextStyle::Body, BidiTone::Normal);
    const RepositoryControls controls = repository_controls(entry, index, count);
    box.row(d.rtl, [&](Ui& row) {
      // entry is const, so the checkbox works on this local value, and a click carries it over to
      // stored.
      bool enabled = entry.enabled;
      row.enable_scope(controls.enable_switch, [&](Ui& scope) {
        // The flag is tested together with the click, so a core entry's switch is never written
        // back, whatever the widget reports.
        if (scope.checkbox("enabled", enabled, tr("Enabled")).clicked && controls.enable_switch &&
            index < stored.size()) {
          stored[index].enabled = enabled;
        }
      });
      bidi_label(row, tr("Enabled"), d.rtl, row.style().font(TextStyle::Body), BidiTone::Normal, BidiAlign::Left);
      // Enabled from index 2 on, so the target is 1 or higher: index 2 asks for {2, 1}. There is
      // room for one move per frame, and a later click replaces an earlier one.
      row.enable_scope(controls.move_up, [&](Ui& scope) {
        if (glyph_move_button(scope, "\u2191", tr("Move repository up"), d.rtl).clicked)
          edits.move = {{index, index - 1}};
      });
      // Enabled up to the last entry but one: with 4 entries, index 2 asks for {2, 3}, and index 3
      // has nowhere to go.
      row.enable_scope(controls.move_down, [&](Ui& scope) {
        if (glyph_move_button(scope, "\u2193", tr("Move repository down"), d.rtl).clicked)
          edits.move = {{index, index + 1}};
      });
      if (remove_repository_button(row, controls.remove).clicked) edits.removal = index;
    });
    if (!entry.conflicts.empty()) {
      label(box, tr("Product conflicts \u2014 an earlier repository takes priority:"), d, TextStyle::Body,
            BidiTone::Normal);
      label(box, repository_conflicts_text(entry.conflicts), d, TextStyle::Body, BidiTone::Normal);
    }
  });
}

}  // namespace

namespace {

void repositories_section_body(Ui& ui, LauncherApp& app) {
  const Direction d{interface_is_arabic(), interface_is_arabic() ? BidiAlign::Right : BidiAlign::Left};
  label(ui, tr("Repositories"), d, TextStyle::Heading, BidiTone::Strong);
  label(ui, tr("Refresh downloads the latest app lists from enabled repositories."), d, TextStyle::Body,
        BidiTone::Normal);
  std::vector<feed::RepositoryConfig>& stored = app.settings.kesmark.repositories;
  // This must come before the copy is taken: normalising can drop entries, and the indices used by
  // the boxes have to fit both lists.
  feed::normalize_repositories(stored);
  // The boxes show this frame's copy, so that the clicks below change only the next frame's list.
  const std::vector<feed::RepositoryConfig> shown = stored;
  const std::string language(current_language().code);
  RepositoryEdits edits;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // The boxes reuse widget keys such as "enabled". The scope keeps them apart and ties a box's
    // widgets to its repository rather than to its position, which a move changes.
    ui.id_scope(shown[i].id,
                [&](Ui& scope) { repository_box(scope, shown[i], i, shown.size(), stored, edits, d, language); });
  }
  // This runs after the loop, because an erase or swap inside it would leave the indices of the
  // remaining boxes pointing at other entries of stored.
  apply_repository_edits(stored, edits);
  ui.row(d.rtl, [&](Ui& row) {
    if (row.keyed("add-repository",
                  [&](Ui& k) {
                    return bidi_button(k, tr("Add repository\u2026"), d.rtl, BidiButtonStyle::Standard, 0.0f,
                                       kCompactButtonHeight);
                  })
            .clicked) {
      // The whole state is replaced, so input, a result or an error left from an earlier opening
      // does not show up again.
      app.memory.add_repository = fresh_add_repository_state();
    }
  });
}

}  // namespace

void repositories_section(Ui& ui, LauncherApp& app) {
  ui.column(interface_is_arabic(), [&](Ui& column) { repositories_section_body(column, app); });
}

}  // namespace tolvane::ui
