#pragma once
// Buttons drawn inside an enable scope (disabled: they ignore the pointer and keyboard, report
// themselves disabled and are painted at the disabled opacity), a build-notice line and the
// licence notices' container. Each returns the button's response; the caller acts on a click,
// except clear_cache_button, which asks the backend itself.

#include <functional>
#include <string_view>

#include "ui/app/backend_seam.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// "Remove" on a repository row.
Response remove_repository_button(Ui& ui, bool enabled);
// "Fetch and verify" under the add-repository fields.
Response fetch_verify_button(Ui& ui, bool enabled);
// A secondary action of a card, table row or details header: an outlined text button `width`
// wide, its label cut with "…" when longer (whole in the hover text).
Response card_action_button(Ui& ui, bool enabled, std::string_view label, float width);
// "Stable — not available yet" beside the "Beta" channel: never enabled.
Response stable_channel_button(Ui& ui, bool rtl);
// "Clear cache": a click asks the backend to empty the downloads folder.
Response clear_cache_button(Ui& ui, bool enabled, bool rtl, Backend& backend);

// One notice of a build-notice popup in the body style; right to left unless `ltr`.
Response build_notice_line(Ui& ui, std::string_view text, bool ltr);

// A top-to-bottom column, left aligned, in which `notices` draws the licence notices.
void notices_list(Ui& ui, const std::function<void(Ui&)>& notices);

}  // namespace tolvane::ui
