/*
 * Draws the update banner and the feed's notices, and turns their clicks into backend requests,
 * opened pages or changed settings. Both take their direction from the interface language: text
 * follows it, while controls are added from the opposite end so that they stay at the outer edge.
 * What the update banner shows comes from a plan made before drawing, so a click alters the banner
 * only on the next call.
 */
#include "ui/views/library/banners_view.h"

#include <string>

#include "ui/i18n/translation_catalog.h"
#include "ui/text/font_families.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/views/library/banners_model.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/progress_bar.h"
#include "ui/widgets/tags.h"
#include "ui/widgets/text.h"

namespace tolvane::ui {
namespace {

bool arabic() { return current_language().code == "ar"; }

}  // namespace

void launcher_banner_slot(Ui& ui, LauncherApp& app, const model::Release& release) {
  const Palette& palette = palette_for(ui.dark());
  const LauncherBannerPlan plan = launcher_banner_plan(app, release);
  const bool rtl = arabic();
  const float body = ui.style().font(TextStyle::Body).size;
  ui.row(rtl, [&](Ui& row) {
    pill_label(row, tr("Update"), palette.accent, opaque(0xffffff));
    row.add_space({4.0f, 0.0f});
    bidi_label_coloured(row, plan.title, banner_text_rtl(plan.title, false, rtl), bidi::FontId{body, "medium"},
                        palette.contrast, rtl ? BidiAlign::Right : BidiAlign::Left);
    // Reversed direction: the first control added sits at the far edge, so the dismiss cross is
    // outermost and the link to the release page nearest the title.
    row.row(!rtl, [&](Ui& end) {
      if (plan.progress_text) {
        if (plan.cancel) {
          const Response cancel =
              end.keyed("cancel-update", [&](Ui& k) { return glyph_button(k, GlyphKind::Cross, tr("Cancel update")); });
          end.hover_text(cancel, tr("Stop waiting; the update can be started again later"));
          if (cancel.clicked) app.backend->submit(native::request::Cancel{launcher_id(app)});
        }
        progress_bar(end, plan.fraction, *plan.progress_text, palette.accent, 220.0f);
        // Leaves only this lambda; while an update runs, the buttons below are not built.
        return;
      }
      // Only launcher_release is cleared; nothing goes into the settings. The code after this
      // reads the plan, not release, which matters if the caller passed a reference into
      // launcher_release.
      if (end.keyed("dismiss", [&](Ui& k) { return glyph_button(k, GlyphKind::Cross, tr("Dismiss")); }).clicked)
        app.launcher_release.reset();
      if (plan.self_update) {
        const Response update = end.keyed("update-and-restart", [&](Ui& k) {
          return text_button(k, tr("Update and restart"), ButtonKind::Filled, 0.0f);
        });
        end.hover_text(update, tr("Downloads the new version, replaces this one and opens it again"));
        if (update.clicked) app.backend->submit(native::request::UpdateLauncher{});
      } else if (end.keyed("download", [&](Ui& k) { return text_button(k, tr("Download"), ButtonKind::Filled, 0.0f); })
                     .clicked) {
        end.gui().open_url(plan.download_url);
      }
      end.add_space({8.0f, 0.0f});
      end.keyed("whats-new", [&](Ui& k) { return link_button(k, tr("What's new"), plan.page_url); });
    });
  });
}

void notice_banners(Ui& ui, Settings& settings, const model::Notice& notice) {
  const bool rtl = arabic();
  const float body = ui.style().font(TextStyle::Body).size;
  // Each notice uses the same keys, dismiss and learn-more, so its id has to set them apart.
  ui.id_scope(notice.id, [&](Ui& scoped) {
    scoped.row(!rtl, [&](Ui& end) {
      if (end.keyed("dismiss", [&](Ui& k) { return glyph_button(k, GlyphKind::Cross, tr("Dismiss")); }).clicked)
        dismiss_notice(settings, notice.id);
      if (notice.link) end.keyed("learn-more", [&](Ui& k) { return link_button(k, tr("Learn more"), *notice.link); });
      // The text column comes last and gets the width the controls leave.
      end.column(rtl, [&](Ui& column) {
        const BidiAlign align = rtl ? BidiAlign::Right : BidiAlign::Left;
        if (!notice.title.empty()) {
          // Direction follows the notice's own text but alignment follows the interface, so an
          // English title in the Arabic interface reads left to right and sits on the right.
          bidi_label(column, notice.title, banner_text_rtl(notice.title, true, rtl), bidi::FontId{body, "semibold"},
                     BidiTone::Strong, align);
        }
        if (!notice.body.empty()) {
          bidi_label(column, notice.body, banner_text_rtl(notice.body, true, rtl),
                     bidi::FontId{body, std::string(kProportionalFamily)}, BidiTone::Weak, align);
        }
      });
    });
  });
}

}  // namespace tolvane::ui
