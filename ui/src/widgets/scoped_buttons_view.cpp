/*
 * Offers ready-made buttons and notice texts, wrapping the shared button and label widgets in a
 * scope that can be disabled. The callers get the Response back and act on it themselves, except
 * for the cache button, which also sends its request to the backend.
 */
#include "native/backend/backend_request.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/scoped_buttons.h"

namespace tolvane::ui {
namespace {

bool interface_rtl() { return current_language().code == "ar"; }

// The text is both the key of the widget and the string looked up for translation, so rewording it
// changes both.
Response scoped_bidi_button(Ui& ui, bool enabled, std::string_view text, bool rtl, float min_width, float min_height) {
  // Known by its English text: what it shows is translated.
  return ui.enable_scope(enabled, [&](Ui& scope) {
    return scope.keyed(
        text, [&](Ui& k) { return bidi_button(k, tr(text), rtl, BidiButtonStyle::Standard, min_width, min_height); });
  });
}

}  // namespace

Response remove_repository_button(Ui& ui, bool enabled) {
  return scoped_bidi_button(ui, enabled, "Remove", interface_rtl(), 0.0f, 28.0f);
}

Response fetch_verify_button(Ui& ui, bool enabled) {
  return scoped_bidi_button(ui, enabled, "Fetch and verify", interface_rtl(), 0.0f, 28.0f);
}

Response card_action_button(Ui& ui, bool enabled, std::string_view label, float width) {
  // The same width as minimum and maximum makes the button that wide; a longer label is cut to fit
  // where it can be.
  return ui.enable_scope(enabled,
                         [&](Ui& scope) { return text_button(scope, label, ButtonKind::Outlined, width, width); });
}

Response stable_channel_button(Ui& ui, bool rtl) {
  // Always passed as disabled, so it only informs.
  return scoped_bidi_button(ui, false, "Stable — not available yet", rtl, 0.0f, 28.0f);
}

Response clear_cache_button(Ui& ui, bool enabled, bool rtl, Backend& backend) {
  Response response = scoped_bidi_button(ui, enabled, "Clear cache", rtl, 130.0f, 32.0f);
  // A disabled scope already swallows the pointer; the check keeps an activation out as well.
  if (!enabled) response.clicked = false;
  // Hands the request over and returns; the Response tells of the click, not of a cleared cache.
  if (response.clicked) backend.submit(native::request::DownloadCache{native::DownloadCacheAction::Clear});
  return response;
}

// bidi_label takes the direction as right to left, hence the negation, and the alignment follows
// the same flag.
Response build_notice_line(Ui& ui, std::string_view text, bool ltr) {
  return bidi_label(ui, text, !ltr, ui.style().font(TextStyle::Body), BidiTone::Normal,
                    ltr ? BidiAlign::Left : BidiAlign::Right);
}

void notices_list(Ui& ui, const std::function<void(Ui&)>& notices) { ui.column(false, notices); }

}  // namespace tolvane::ui
