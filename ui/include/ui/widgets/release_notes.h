#pragma once
// Release notes on the details page and in the release-notes dialog. Links open only through the
// toolkit's link opener, which hands on nothing but http and https addresses. The line rules live
// in release_notes_model.h.

#include <optional>
#include <string_view>

#include "model/release.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// The notes' Markdown subset, line by line; notes of white space alone give "No notes were
// published with this release.".
void render_release_notes(Ui& ui, std::string_view notes);

// One list item: a bullet, its text and, when it has one, the link labelled "#" and its last path
// segment.
void notes_link_segment(Ui& ui, Colour text_strong, Colour text_faint, std::string_view text,
                        std::optional<std::string_view> link);

// The GitHub form of the dialog's body: notes of zero bytes were not fetched, which it says.
void notes_rate_limit_note(Ui& ui, std::string_view notes);

// The catalog form: the notes in the current language as one label, no Markdown.
void notes_dialog_body(Ui& ui, const model::Release& release);

}  // namespace tolvane::ui
