/*
 * Draws a toast as a narrow coloured mark and its text, and gives the other views defined here
 * empty bodies, so that calling them draws nothing.
 */
#include "frame_panels.h"

#include "ui/app/frame_geometry.h"
#include "ui/i18n/catalog.h"
#include "ui/i18n/message_template.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/text_engine.h"
#include "ui/widgets/text.h"

namespace tolvane::ui::frame_panels {

void library(Ui&, LauncherApp&, Colour) {}
void details_drawer(Ui&, LauncherApp&, const AppRow&, const native::ProfileDetails&, const Palette&) {}

void overlays(Gui&, LauncherApp&, const PlatformHooks&) {}
void add_repository_window(Ui&, AddRepositoryState&, bool, LauncherApp&) {}

void toast(Ui& ui, Colour accent, const Toast& toast, Colour) {
  // One flag steers the row, the label and its alignment, so that they agree on direction.
  const bool rtl = current_language().code == "ar";
  ui.row(rtl, [&](Ui& row) {
    const Rect mark = row.allocate("", {3.0f, 18.0f}, Sense::Hover).rect;
    row.fill_rect(mark, accent);
    // Translated on each drawing, not when the toast was queued.
    bidi_label(row, tr_message(toast.text), rtl, row.style().font(TextStyle::Body), BidiTone::Strong,
               rtl ? BidiAlign::Right : BidiAlign::Left);
  });
}

}  // namespace tolvane::ui::frame_panels
