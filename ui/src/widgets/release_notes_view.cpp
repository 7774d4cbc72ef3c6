#include <string>

#include "bidi/bidi.h"
#include "line_text.h"
#include "ui/app/app_texts.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/font_families.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/release_notes.h"
#include "ui/widgets/release_notes_model.h"
#include "ui/widgets/text.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {
namespace {

constexpr float kSpaceBeforeBlock = 6.0f;
constexpr float kSpaceForEmptyLine = 2.0f;

// A label in the body font wrapped at the width left, so that a very long line stays on the page.
Response text_line(Ui& ui, std::string_view text, Colour colour, std::string_view tone) {
  const bidi::FontId font = ui.style().font(TextStyle::Body);
  // Each line reads in its own direction (GitHub's Markdown is mostly English, whatever the
  // interface's language): a full stop stays at the end of the sentence.
  const bool rtl = bidi::first_strong_rtl(text, false);
  // Through a handle, so that a long line from outside is laid out a part a frame.
  const TextHandle& handle = ui.text_handle(text, rtl, font, label_wrap_width(ui.available_width()));
  const Response response = ui.allocate(text, {handle.width(), handle.height()}, Sense::Hover);
  if (ui.is_visible(response.rect)) {
    ui.paint_text(handle, response.rect, rtl ? bidi::BidiAlign::Right : bidi::BidiAlign::Left, colour);
  }
  ui.record(response, label_record(text, tone));
  return response;
}

// A link in the toolkit's link colour at `size`; the address goes to the link opener on a click.
Response hyperlink(Ui& ui, std::string_view label, std::string_view url, float size) {
  const LineText text =
      line_text(ui, label, {size, std::string(kProportionalFamily)}, 0.0f, current_language().code == "ar");
  const Response response = ui.allocate(label, text.size(), Sense::Click);
  if (ui.is_visible(response.rect)) text.paint(ui, response.rect.min(), ui.visuals().hyperlink);
  WidgetRecord record;
  record.id = std::string(label);
  record.text = std::string(label);
  record.label = std::string(url);
  record.role = WidgetRole::Link;
  record.enabled = ui.enabled();
  record.tone = "hyperlink";
  ui.record(response, std::move(record));
  ui.hover_text(response, url);
  ui.pointing_hand(response);
  if (response.clicked) ui.gui().open_url(url);
  return response;
}

}  // namespace

void render_release_notes(Ui& ui, std::string_view notes) {
  const Palette& palette = palette_for(current_theme_is_dark(ui.gui()));
  if (release_notes_empty(notes)) {
    text_line(ui, tr("No notes were published with this release."), palette.text_muted, "muted");
    return;
  }
  for (const NotesLine& line : release_notes_lines(notes)) {
    switch (line.kind) {
      case NotesLineKind::Space:
        ui.add_space({0.0f, kSpaceForEmptyLine});
        break;
      case NotesLineKind::Heading:
        ui.add_space({0.0f, kSpaceBeforeBlock});
        styled_label(ui, display_text_format(line.text, 16.0f, palette.contrast));
        break;
      case NotesLineKind::ListItem: {
        const std::optional<std::string_view> link =
            line.link.empty() ? std::nullopt : std::optional<std::string_view>(line.link);
        notes_link_segment(ui, palette.text_strong, palette.text_faint, line.text, link);
        break;
      }
      case NotesLineKind::Changelog:
        ui.add_space({0.0f, kSpaceBeforeBlock});
        hyperlink(ui, tr("Full changelog"), line.link, ui.style().font(TextStyle::Body).size);
        break;
      case NotesLineKind::Plain:
        text_line(ui, line.text, palette.text_muted, "muted");
        break;
    }
  }
}

void notes_link_segment(Ui& ui, Colour text_strong, Colour text_faint, std::string_view text,
                        std::optional<std::string_view> link) {
  ui.row(
      current_language().code == "ar",
      [&](Ui& row) {
        text_line(row, "\xE2\x80\xA2", text_faint, "faint");
        text_line(row, text, text_strong, "strong");
        if (link) hyperlink(row, notes_link_label(*link), *link, 12.0f);
      },
      0.0f, 4.0f);
}

void notes_rate_limit_note(Ui& ui, std::string_view notes) {
  if (!notes_were_rate_limited(notes)) {
    render_release_notes(ui, notes);
    return;
  }
  text_line(ui, tr("These notes weren't fetched (GitHub's request limit was reached). They're on the release page."),
            ui.visuals().text_colour(), "normal");
}

void notes_dialog_body(Ui& ui, const model::Release& release) {
  const bool rtl = arabic_by_code(current_language().code);
  // Notes with no text in the interface's language come in English and keep reading left to right.
  const std::string notes = localized_release_notes(release.notes);
  bidi_label(ui, notes, bidi::first_strong_rtl(notes, rtl), ui.style().font(TextStyle::Body), BidiTone::Normal,
             rtl ? BidiAlign::Right : BidiAlign::Left);
}

}  // namespace tolvane::ui
