/*
 * Draws the action area of a library card and the short build marker shown by an app's status.
 * card_actions first has plan_card_actions decide what to show, then draws the main control, the
 * glyph buttons and the overflow menu from that plan; a click on a control goes through run with
 * the same plan. build_notice and build_notice_size both start from build_notice_plan, so the
 * second measures the text that the first draws when no width limit applies.
 */
#include "ui/views/library/card_actions_view.h"

#include <cmath>
#include <string>

#include "../line_label.h"
#include "ui/details/details_actions.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/font_families.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/hover_popup.h"
#include "ui/views/library/cards_grid_model.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/progress_bar.h"
#include "ui/widgets/scoped_buttons.h"
#include "ui/widgets/text.h"

namespace tolvane::ui {
namespace {

// Opens an address only when the request hands one back; without one, running the request is all
// that happens.
void run(Ui& ui, LauncherApp& app, const AppRow& row, const CardActionPlan& plan, CardRequest request) {
  if (const auto address = run_card_request(app, row, plan, request)) ui.gui().open_url(*address);
}

// What a card's control does, which it is known by: its text follows the app's state ("Install",
// "Update", "Retry"), and a control that comes to do something else is another control.
std::string request_key(CardRequest request) {
  switch (request) {
    case CardRequest::None:
      return "none";
    case CardRequest::Install:
      return "install";
    case CardRequest::Launch:
      return "launch";
    case CardRequest::Pause:
      return "pause";
    case CardRequest::Cancel:
      return "cancel";
    case CardRequest::OpenAddress:
      return "open-address";
    case CardRequest::CheckAgain:
      return "check-again";
  }
  // Reached only by a value outside the listed requests; with no default case, a compiler can warn
  // when a new request lacks a key.
  return "request";
}

// Tells assistive technology `label` for the control recorded just before, whatever its text.
void name_control(Ui& ui, const Response& response, const std::string& label) {
  // An empty label keeps whatever the widget recorded for itself.
  if (label.empty()) return;
  // The rectangle ties the record to this response: if the widget recorded nothing, the last
  // record may belong to an earlier widget and must keep its own label. Hence this call has to
  // follow the widget directly.
  if (WidgetRecord* last = ui.gui().widget_log().last(); last != nullptr && last->rect == response.rect) {
    last->label = label;
  }
}

void main_control(Ui& ui, LauncherApp& app, const AppRow& row, const CardActionPlan& plan) {
  switch (plan.control) {
    case CardControl::Button: {
      const Response response = ui.keyed("main-" + request_key(plan.request), [&](Ui& k) {
        return text_button(k, plan.text, plan.kind, plan.width, plan.width, plan.whole);
      });
      name_control(ui, response, plan.label);
      ui.hover_text(response, plan.hover_text);
      if (response.clicked) run(ui, app, row, plan, plan.request);
      break;
    }
    case CardControl::StateLabel:
      // Only the label uses this response, so a click on a state label runs nothing.
      name_control(ui, card_action_button(ui, false, plan.text, plan.width), plan.label);
      break;
    case CardControl::ProgressBar:
      name_control(ui, progress_bar(ui, plan.fraction, plan.text, rgb_colour(row.app->accent), plan.width), plan.label);
      break;
  }
}

}  // namespace

void card_actions(Ui& ui, LauncherApp& app, const AppRow& row, AppState state, float width, bool with_links) {
  const CardActionPlan plan = plan_card_actions(app, row, state, width, ui.style().spacing.item_spacing.x);
  Gui& gui = ui.gui();
  // One guard per action area: the same app's card and details panel differ in width.
  const std::string guard_id = "card-actions-guard/" + row.id() + "/" + std::to_string(std::lround(width));
  // The guard lives in the toolkit's memory and is asked once, before the glyphs are drawn, so
  // they share one answer. Widths of 199.6 and 200.2 both round to 200 and so find the same guard.
  const bool armed =
      destructive_glyphs_armed(gui.memory().get_or_insert<DestructiveGlyphGuard>(guard_id), plan, gui.pointer());
  ui.id_scope(row.id(), [&](Ui& scoped) {
    main_control(scoped, app, row, plan);
    for (const CardGlyph& glyph : plan.glyphs) {
      const Response pressed = scoped.keyed("glyph-" + request_key(glyph.request),
                                            [&](Ui& k) { return glyph_button(k, glyph.glyph, glyph.hover_text); });
      name_control(scoped, pressed, glyph.label);
      if (!pressed.clicked) continue;
      // A keyboard activation always counts; only the resting pointer's click is ignored.
      if (is_destructive(glyph) && !armed && gui.primary_clicked()) continue;
      run(scoped, app, row, plan, glyph.request);
    }
    // Leaves only the scope's callback; the main control and the glyphs are already drawn.
    if (!plan.menu) return;
    const Palette& palette = palette_for(scoped.dark());
    const Galley dots = text_galley(scoped.gui(), "\xe2\x80\xa6", 15.0f, kProportionalFamily, 0.0f, palette.text_muted);
    // The text is centred in this area, so the extra 12 gives 6 on each side.
    const Response more = scoped.allocate("card-menu-button", {dots.size().x + 12.0f, 34.0f}, Sense::Click);
    if (dots.block) scoped.paint_text(more.rect.centre() - dots.size() * 0.5f, *dots.block, dots.colour);
    WidgetRecord record;
    record.id = "card-menu-button";
    record.text = "\xe2\x80\xa6";
    // The visible text is a bare symbol, so the spoken label names the app.
    record.label = fill_placeholders(tr("More actions for {name}"), {{"name", row.app->name}});
    record.role = WidgetRole::Button;
    scoped.record(more, std::move(record));
    scoped.context_menu_opener(more);
    scoped.popup_menu("card-menu", more, false, scoped.prefers_rtl(),
                      [&](Ui& popup) { details_actions(popup, app, row, state, with_links); });
  });
}

void build_notice(Ui& ui, const AppRow& row, float max_width) {
  const bool arabic = current_language().code == "ar";
  const auto notice = build_notice_plan(row, arabic);
  if (!notice) return;
  const Palette& palette = palette_for(ui.dark());
  const TextFormat format = small_format();
  // A limit of zero or less leaves the text whole.
  const std::string shown = max_width > 0.0f
                                ? fit_line(ui, notice->text, format.font, format.letter_spacing, arabic, max_width)
                                : notice->text;
  const Response response = styled_label(ui, {shown, format, notice->blocked ? palette.danger : palette.warning});
  hover_popup(ui, response, arabic, [&](Ui& popup) {
    // A marker cut to its cell reads in full above the notices.
    if (shown != notice->text) build_notice_line(popup, notice->text, !arabic);
    for (const std::string& line : notice->notices) build_notice_line(popup, line, !arabic);
  });
}

// Measures the uncut text in the format build_notice uses; white is a filler, as colour does not
// alter the size. Without a notice there is nothing to measure and the size is empty.
Vec2 build_notice_size(Ui& ui, const AppRow& row) {
  const auto notice = build_notice_plan(row, current_language().code == "ar");
  if (!notice) return {};
  return text_galley(ui.gui(), StyledText{notice->text, small_format(), kWhite}).size();
}

}  // namespace tolvane::ui
