/*
 * Draws the window's control buttons and the area that drags the window, and sends the matching
 * commands to the viewport. A button reserves its full space, takes the pointer on a smaller part
 * of it, then draws and records itself; the row turns its click into a command by kind. The
 * maximised state that the viewport reports decides both which middle button is shown and what a
 * double click on the drag area does.
 */
#include "ui/views/window_controls/window_controls_view.h"

#include <string>

#include "ui/i18n/translation_catalog.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {

namespace {

// The id follows the kind, so Maximize and Restore are two different widgets although they take
// the same place in the row.
std::string control_id(WindowControlKind kind) { return "window-control-" + std::to_string(static_cast<int>(kind)); }

}  // namespace

Response window_control_button(Ui& ui, WindowControlKind kind, float height) {
  // The space has no sense of its own: only its cut-down part takes the pointer.
  const Rect space = ui.allocate("", {kWindowControlWidth, height}, Sense::Hover).rect;
  const Rect hit = window_control_hit_rect(kind, space, ui.clip_rect());
  Response response = ui.interact(control_id(kind), hit, Sense::Click);
  const WindowControlLook look =
      window_control_look(palette_for(current_theme_is_dark(ui.gui())), kind, response.hovered);
  // The fill covers the whole space, resize band included, although hovering counts only within
  // `hit`.
  if (look.background) ui.fill_rect(space, *look.background);
  const WindowControlGlyph glyph = window_control_glyph(kind, space.centre());
  for (const GlyphLine& line : glyph.lines) ui.line(line.from, line.to, {1.0f, look.glyph});
  for (const Rect& square : glyph.squares) ui.stroke_rect(square, {1.0f, look.glyph});
  const std::string_view text = tr(window_control_hover_text(kind));
  WidgetRecord record;
  record.id = control_id(kind);
  record.label = std::string(text);
  record.role = WidgetRole::Button;
  // The untranslated name, which stays the same whatever language the label is in.
  record.tone = std::string(window_control_hover_text(kind));
  ui.record(response, std::move(record));
  ui.hover_text(response, text);
  return response;
}

void window_controls_row(Ui& ui, float height) {
  ViewportCommands& viewport = ui.gui().viewport();
  const bool maximised = viewport.state.maximised;
  const std::vector<WindowControlKind> order = window_controls_order(maximised);
  // Taken before the buttons add their records. If fewer than `order.size()` were added,
  // reordering that many from the end would also move records that belong to other widgets.
  const std::size_t recorded = ui.gui().widget_log().records().size();
  for (const WindowControlKind kind : order) {
    // A click doesn't end the loop: the buttons after it must still be laid out and recorded in
    // this pass.
    if (!window_control_button(ui, kind, height).clicked) continue;
    switch (kind) {
      case WindowControlKind::Close:
        viewport.send({ViewportCommand::Kind::Close});
        break;
      case WindowControlKind::Maximize:
        viewport.send({ViewportCommand::Kind::Maximise});
        break;
      case WindowControlKind::Restore:
        viewport.send({ViewportCommand::Kind::Restore});
        break;
      case WindowControlKind::Minimize:
        viewport.send({ViewportCommand::Kind::Iconify});
        break;
    }
  }
  // Drawn from the window's edge inwards; a screen reader lists them as Tab visits them.
  if (ui.gui().widget_log().records().size() == recorded + order.size()) {
    ui.gui().widget_log().order_last_for_reading(order.size(), ui.gui().reading_rtl());
  }
  const Rect separator = ui.allocate("", {1.0f, height}, Sense::Hover).rect;
  const float x = separator.centre().x;
  ui.line({x, separator.top}, {x, separator.bottom}, {1.0f, palette_for(current_theme_is_dark(ui.gui())).hairline});
}

void window_drag_area(Ui& ui) {
  const Rect area = window_drag_rect(ui.max_rect(), ui.clip_rect());
  const Response response = ui.backdrop("window-drag", area);
  ViewportCommands& viewport = ui.gui().viewport();
  // A drag that starts and is let go within one pass sends no move.
  if (response.drag_started && response.held) viewport.send({ViewportCommand::Kind::StartMove});
  if (response.double_clicked) {
    viewport.send({viewport.state.maximised ? ViewportCommand::Kind::Restore : ViewportCommand::Kind::Maximise});
  }
}

}  // namespace tolvane::ui
