// The shared widgets in headless frames: segments clicked through the widget log, tags and the
// progress bar measured, scoped buttons enabled and disabled, the carousel pieces, the release
// notes and the rows that follow the interface language's direction.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_frame.h"
#include "testsupport/log_capture.h"
#include "testsupport/recording_backend.h"
#include "ui/details/details_rows.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/toolkit/text_painter.h"
#include "ui/widgets/carousel.h"
#include "ui/widgets/progress_bar.h"
#include "ui/widgets/release_notes.h"
#include "ui/widgets/scoped_buttons.h"
#include "ui/widgets/segmented_control.h"
#include "ui/widgets/tags.h"
#include "ui/widgets/text.h"
#include "ui/widgets/text_rows.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;

// Draws the shared widgets in a HeadlessFrame and reads back what they left: records in the widget
// log, with id, label, tone, role and rectangle, and the colour a rectangle was filled with. Sizes
// that depend on text are checked against the same text laid out by the same engine, so they
// follow the fonts. State lives in locals captured by the draw lambda; a test changes one, draws
// another frame and looks again. A frame must come before a click, because the rectangle to click
// is taken from the last one drawn. Palette colours are converted to ImGui's packed form before
// they are compared.
ImU32 painted(Colour colour) { return imgui_colour(colour); }

// Lays the text out in the caption's own size, family and letter spacing and returns the bare
// width, without padding. The colour is needed by the call but has no bearing on the width.
float caption_width(HeadlessFrame& h, std::string_view text) {
  const TextFormat format = caption_format();
  return text_galley(h.gui(), text, format.font.size, format.font.family, format.letter_spacing, kWhite).size().x;
}

// Switches the interface language for one test and back to English afterwards.
struct InLanguage {
  // The code has to be one the catalog knows, because the result is dereferenced right away.
  explicit InLanguage(std::string_view code) { set_language(*language_by_code(code)); }
  // As a destructor this also runs when a failed ASSERT leaves the test early, so the next test
  // still starts in English.
  ~InLanguage() { set_language(kLanguages[0]); }
};

TEST(SharedWidgetFrames, SegmentsTouchSelectAndReportThemselves) {
  HeadlessFrame h;
  // The values 0, 2, 1, 4 deliberately differ from the positions: clicking the segment at index 1
  // must store 2, which shows that the selection holds an item's value and not its index.
  const std::vector<SegmentItem> items = {
      {0, "All", "Every app", 5, std::nullopt},
      {2, "Updates", "Apps with a newer version", 2, kDarkPalette.warning},
      {1, "Installed", "Apps on this computer", 0, std::nullopt},
      {4, "Hidden", "", std::nullopt, std::nullopt},
  };
  std::uint8_t selection = 0;
  bool changed = false;
  std::vector<Rect> rects;
  const auto draw = [&](Ui& ui) {
    // Emptied before drawing so that rects holds this frame's segments alone; frame_segments reads
    // the same list, and the clicks below index it.
    rects.clear();
    segmented_control(ui, "Filter", items, selection, standard_segment_colours(kDarkPalette), changed, rects);
    frame_segments(ui, rects, false);
  };
  h.frame(draw);
  ASSERT_EQ(rects.size(), 4u);
  for (std::size_t i = 1; i < rects.size(); ++i) EXPECT_EQ(rects[i].left, rects[i - 1].right) << "segments touch";
  EXPECT_NEAR(rects[3].width(), caption_width(h, "Hidden") + 24.0f, 1e-3f);
  // A count of 0 is still drawn, unlike the missing count of "Hidden". It adds its own width and 8
  // pt more: 32 pt beyond the text here, against 24 pt for a segment without a count.
  EXPECT_NEAR(rects[2].width(), caption_width(h, "Installed") + caption_width(h, "0") + 32.0f, 1e-3f);
  const WidgetRecord all = h.record("All");
  EXPECT_TRUE(all.selected);
  // The label joins name and count, "All" and 5, while a segment without a count keeps its bare
  // name.
  EXPECT_EQ(all.label, "All 5");
  EXPECT_EQ(all.role, WidgetRole::RadioButton);
  // The segments are one group, named by what they choose.
  ASSERT_GE(all.container, 0);
  // A record's container is an index into the log's records; it was checked to be non-negative
  // first, because the cast would turn a negative value into a huge index.
  const WidgetRecord& group = h.log().records()[static_cast<std::size_t>(all.container)];
  EXPECT_EQ(group.role, WidgetRole::Group);
  EXPECT_EQ(group.label, "Filter");
  EXPECT_EQ(h.record("Hidden").container, all.container);
  EXPECT_EQ(h.record("Updates").tone, "highlight");
  EXPECT_EQ(h.record("Installed").tone, "segment") << "a zero count takes no highlight";
  EXPECT_EQ(h.record("Hidden").label, "Hidden");
  EXPECT_EQ(h.fill_colour(rects[0]), painted(kDarkPalette.inverse));

  // The selected segment ignores the pointer and a click on it changes nothing.
  h.click(rects[0], draw);
  EXPECT_FALSE(changed);
  EXPECT_EQ(h.fill_colour(rects[0]), painted(kDarkPalette.inverse));
  // Moving the pointer changes nothing until a frame is drawn with it, so the hover colour can be
  // read only after the next frame.
  h.move_pointer(rects[1].centre());
  h.frame(draw);
  EXPECT_EQ(h.fill_colour(rects[1]), painted(kDarkPalette.sunken));
  h.click(rects[1], draw);
  EXPECT_TRUE(changed);
  EXPECT_EQ(selection, 2);
  h.frame(draw);
  EXPECT_TRUE(h.record("Updates").selected);
  EXPECT_FALSE(h.record("All").selected);
}

TEST(SharedWidgetFrames, TagsAreTheirTextPlusPadding) {
  HeadlessFrame h;
  const auto draw = [&](Ui& ui) {
    pill_label(ui, "LAUNCHER", kDarkPalette.accent, kWhite);
    badge(ui, "NEW", kDarkPalette.text_muted);
  };
  h.frame(draw);
  // Measured with the font, size and letter spacing the pill has to use; if the widget changed one
  // of them, the width and height below would no longer match.
  const Galley pill = text_galley(h.gui(), "LAUNCHER", 11.0f, "mono-bold", 1.65f, kWhite);
  const WidgetRecord launcher = h.record("LAUNCHER");
  EXPECT_NEAR(launcher.rect.width(), pill.size().x + 16.0f, 1e-3f);
  EXPECT_NEAR(launcher.rect.height(), pill.size().y + 8.0f, 1e-3f);
  EXPECT_EQ(launcher.tone, "pill");
  EXPECT_EQ(h.fill_colour(launcher.rect), painted(kDarkPalette.accent));
  const WidgetRecord fresh = h.record("NEW");
  // The badge has a fixed height, where the pill's height follows its text.
  EXPECT_EQ(fresh.rect.height(), 20.0f);
  EXPECT_EQ(fresh.tone, "badge");
  // The colour handed to badge isn't its background: it was given text_muted and still fills with
  // the palette's sunken tone.
  EXPECT_EQ(h.fill_colour(fresh.rect), painted(kDarkPalette.sunken));
}

TEST(SharedWidgetFrames, OnlyTheIndeterminateBarKeepsRepainting) {
  HeadlessFrame h;
  std::optional<float> fraction = 0.25f;
  const auto draw = [&](Ui& ui) {
    // The label is far wider than the 40 pt given, to show that it doesn't stretch the widget.
    progress_bar(ui, fraction, "A label much longer than its bar", kDarkPalette.accent, 40.0f);
  };
  h.frame(draw);
  const WidgetRecord bar = h.record("progress/A label much longer than its bar");
  EXPECT_EQ(bar.rect.size(), (Vec2{40, 34}));
  EXPECT_EQ(bar.tone, "determinate");
  // The filled part lies in the bottom 4 pt of the widget and covers a quarter of its width: 0.25
  // * 40 = 10 pt from the left edge.
  EXPECT_EQ(h.fill_colour({bar.rect.left, bar.rect.bottom - 4, bar.rect.left + 10, bar.rect.bottom}),
            painted(kDarkPalette.accent));
  h.frame(draw);
  EXPECT_FALSE(h.gui().repaint().deadline().has_value());
  fraction = std::nullopt;
  h.frame(draw);
  EXPECT_EQ(h.record("progress/A label much longer than its bar").tone, "indeterminate");
  ASSERT_TRUE(h.gui().repaint().deadline().has_value());
  // The deadline is at most 0.02 s away, which leaves room for one frame at 60 Hz (about 0.017 s)
  // but not for two.
  EXPECT_LE(*h.gui().repaint().deadline(), h.now() + 0.02);
  fraction = 1.0f;
  h.frame(draw);  // the last request is met by this frame
  h.frame(draw);
  EXPECT_FALSE(h.gui().repaint().deadline().has_value()) << "nothing moves, nothing spins";
}

TEST(SharedWidgetFrames, ScopedButtonsClickOnlyWhileEnabled) {
  HeadlessFrame h;
  testsupport::RecordingBackend backend;
  bool enabled = false;
  int removes = 0;
  int stables = 0;
  const auto draw = [&](Ui& ui) {
    // This button reports a click through its return value and leaves the action to the caller,
    // whereas clear_cache_button takes the backend and sends its request itself.
    if (remove_repository_button(ui, enabled).clicked) ++removes;
    fetch_verify_button(ui, enabled);
    card_action_button(ui, enabled, "Open", 90.0f);
    // Passed false throughout, so this button must stay dead even after the others are enabled
    // below.
    if (stable_channel_button(ui, false).clicked) ++stables;
    clear_cache_button(ui, enabled, false, backend);
  };
  h.frame(draw);
  for (const char* id : {"Remove", "Fetch and verify", "Open", "Stable — not available yet", "Clear cache"}) {
    EXPECT_FALSE(h.record(id).enabled) << id;
    h.click(h.record(id).rect, draw);
  }
  EXPECT_EQ(removes, 0);
  // Unlike take_requests, requests leaves the list as it is, so it can be read several times
  // further down.
  EXPECT_TRUE(backend.requests().empty());
  EXPECT_GE(h.record("Clear cache").rect.width(), 130.0f);
  EXPECT_GE(h.record("Clear cache").rect.height(), 32.0f);
  EXPECT_EQ(h.record("Open").tone, "outlined");

  enabled = true;
  // The new flag reaches the widgets when they are drawn, so this frame comes before the
  // rectangles are looked up and clicked.
  h.frame(draw);
  h.click(h.record("Remove").rect, draw);
  EXPECT_EQ(removes, 1);
  h.click(h.record("Clear cache").rect, draw);
  ASSERT_EQ(backend.requests().size(), 1u) << "one request per click";
  // get_if returns null when the variant holds another kind of request, hence the ASSERT before
  // the pointer is used.
  const auto* clear = std::get_if<native::request::DownloadCache>(&backend.requests()[0]);
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->action, native::DownloadCacheAction::Clear);
  h.click(h.record("Stable — not available yet").rect, draw);
  EXPECT_EQ(stables, 0);
  EXPECT_FALSE(h.record("Stable — not available yet").enabled);
}

TEST(SharedWidgetFrames, ButtonsAreTranslated) {
  HeadlessFrame h;
  // A named object, so that Arabic lasts to the end of the test: both the drawing and the tr call
  // below depend on it.
  InLanguage arabic("ar");
  h.frame([&](Ui& ui) { remove_repository_button(ui, true); });
  // The record is named by the translated text, so the English word finds nothing in Arabic.
  EXPECT_EQ(h.log().find("Remove"), nullptr);
  EXPECT_NE(h.log().find(tr("Remove")), nullptr);
}

TEST(SharedWidgetFrames, PlaceholderAndArrows) {
  HeadlessFrame h;
  std::optional<std::string> failure;
  int previous = 0;
  int next = 0;
  // The arrows are 36 pt squares set 10 pt inside the picture's sides and centred on its height:
  // the middle is (20 + 270) / 2 = 145, which gives 145 - 18 = 127 and 145 + 18 = 163.
  const Rect picture{20, 20, 420, 270};
  const Rect left{30, 127, 66, 163};
  const Rect right{374, 127, 410, 163};
  const auto draw = [&](Ui& ui) {
    picture_placeholder(ui, picture, "lead-placeholder", failure, kDarkPalette, false);
    if (carousel_arrow(ui, left, "shot-prev", true, "Previous picture (←)", kDarkPalette)) ++previous;
    if (carousel_arrow(ui, right, "shot-next", false, "Next picture (→)", kDarkPalette)) ++next;
  };
  h.frame(draw);
  WidgetRecord placeholder = h.record("lead-placeholder");
  EXPECT_EQ(placeholder.rect, picture);
  EXPECT_EQ(placeholder.text, "Loading pictures…");
  EXPECT_EQ(h.fill_colour(picture), painted(kDarkPalette.sunken));
  EXPECT_EQ(h.record("shot-prev").label, "Previous picture (←)");
  EXPECT_EQ(h.fill_colour(left), painted(scale_colour(kDarkPalette.background, 0.92f)));
  h.click(right, draw);
  EXPECT_EQ(next, 1);
  EXPECT_EQ(previous, 0);
  // The pointer still rests on the arrow after the click, so this is its hover colour; the other
  // arrow was checked at rest above.
  EXPECT_EQ(h.fill_colour(right), painted(kDarkPalette.inverse));
  failure = "HTTP 404";
  // Moves the pointer outside the window so that nothing is hovered in the next frame.
  h.move_pointer({-100, -100});
  h.frame(draw);
  // The reason, "HTTP 404", only switches the placeholder to its failure message; it doesn't
  // appear in the text.
  EXPECT_EQ(h.record("lead-placeholder").text, "Pictures couldn't be loaded. Reopen this page to try again.");
  // Backdrop style; a rectangle narrower than the padding still lays the message out.
  h.frame([&](Ui& ui) {
    picture_placeholder(ui, {0, 0, 20, 400}, "lightbox-placeholder", std::nullopt, kDarkPalette, true);
  });
  EXPECT_EQ(h.record("lightbox-placeholder").tone, "backdrop");
  EXPECT_EQ(h.fill_colour({0, 0, 20, 400}), painted(premultiplied(0x0e0e0e, 14)));
}

TEST(SharedWidgetFrames, ReleaseNotesDrawTheirLinesAndOpenOnlyWebLinks) {
  HeadlessFrame h({900, 700});
  // Uses CRLF line ends, and each line takes another path: a heading, a bullet ending in a GitHub
  // pull request, a bullet with a foreign address inside it, plain text, a blank line and the
  // changelog line.
  const std::string notes =
      "## What's Changed\r\n"
      "* Faster start by @ana in https://github.com/kesmark/photo/pull/12\r\n"
      "* Fix in https://x.test/pull/7 and more\r\n"
      "plain *emphasis*\r\n"
      "\r\n"
      "**Full Changelog**: https://github.com/kesmark/photo/compare/v1...v2\r\n";
  const auto draw = [&](Ui& ui) { render_release_notes(ui, notes); };
  h.frame(draw);
  EXPECT_EQ(h.record("What's Changed").tone, "styled");
  // The address and the "in" before it are cut from the line's text; the link drawn after it is
  // named "#12", from the end of /pull/12, and keeps the full address as its label.
  EXPECT_EQ(h.record("Faster start by @ana").tone, "strong");
  EXPECT_EQ(h.record("\xE2\x80\xA2").tone, "faint");
  EXPECT_EQ(h.record("Fix in https://x.test/pull/7 and more").tone, "strong");
  // The asterisks stay: emphasis inside a line is shown as written.
  EXPECT_EQ(h.record("plain *emphasis*").tone, "muted");
  const WidgetRecord pull = h.record("#12");
  EXPECT_EQ(pull.role, WidgetRole::Link);
  EXPECT_EQ(pull.label, "https://github.com/kesmark/photo/pull/12");
  EXPECT_EQ(pull.rect.left - h.record("Faster start by @ana").rect.right, 4.0f);
  h.click(pull.rect, draw);
  // The link is named "Full changelog", with a small c, and not by the notes' own "Full
  // Changelog".
  h.click(h.record("Full changelog").rect, draw);
  EXPECT_EQ(h.opened_urls, (std::vector<std::string>{"https://github.com/kesmark/photo/pull/12",
                                                     "https://github.com/kesmark/photo/compare/v1...v2"}));

  // A changelog line pointing elsewhere is drawn, but the toolkit refuses to open it.
  testsupport::LogCapture log;
  for (const std::string hostile :
       {"**Full Changelog**: javascript:alert(1)", "**Full Changelog**: file:///etc/passwd"}) {
    const auto hostile_draw = [&](Ui& ui) { render_release_notes(ui, hostile); };
    h.frame(hostile_draw);
    h.click(h.record("Full changelog").rect, hostile_draw);
    // One more frame after the click, so that an address opened late would still be counted below.
    h.frame(hostile_draw);
  }
  EXPECT_EQ(h.opened_urls.size(), 2u);
}

TEST(SharedWidgetFrames, EmptyAndUnfetchedNotes) {
  HeadlessFrame h;
  // Notes made of nothing but spaces and line ends count as empty, and both inputs give a single
  // record.
  for (const std::string notes : {"", " \r\n \n"}) {
    h.frame([&](Ui& ui) { render_release_notes(ui, notes); });
    ASSERT_EQ(h.log().records().size(), 1u);
    EXPECT_EQ(h.log().records()[0].text, "No notes were published with this release.");
  }
  h.frame([&](Ui& ui) { notes_rate_limit_note(ui, ""); });
  EXPECT_NE(h.log().records()[0].text.find("request limit"), std::string::npos);
  // A blank but non-empty string is told apart from an empty one: "" brings the request-limit
  // message, " " the one for a release without notes.
  h.frame([&](Ui& ui) { notes_rate_limit_note(ui, " "); });
  EXPECT_EQ(h.log().records()[0].text, "No notes were published with this release.");
  model::Release release;
  // Notes may be a JSON object keyed by language code; with the interface in English the "en"
  // entry is drawn.
  release.notes = R"({"en": "English notes", "ar": "ملاحظات"})";
  h.frame([&](Ui& ui) { notes_dialog_body(ui, release); });
  EXPECT_EQ(h.log().records()[0].text, "English notes");
}

TEST(SharedWidgetFrames, CaptionAndDotRows) {
  HeadlessFrame h;
  h.frame([&](Ui& ui) {
    // The caption is logged as three records, number, slash and title, that touch without a gap
    // because the spaces belong to the slash's own text.
    section_caption(ui, "01", "Features");
    bidi_row(ui, "2.1 · 1.5 MB · ");
  });
  const WidgetRecord number = h.record("01");
  const WidgetRecord slash = h.record(" / ");
  const WidgetRecord title = h.record("Features");
  EXPECT_EQ(slash.rect.left, number.rect.right);
  EXPECT_EQ(title.rect.left, slash.rect.right);
  EXPECT_EQ(number.tone, "caption");
  // Three pieces, the last one empty, with a dot between each pair.
  const WidgetRecord& version = h.record("2.1");
  const WidgetRecord& size = h.record("1.5 MB");
  EXPECT_LT(version.rect.right, size.rect.left) << "left to right in English";
  std::size_t dots = 0;
  for (const WidgetRecord& r : h.log().records()) dots += r.text == "·" ? 1 : 0;
  EXPECT_EQ(dots, 2u);
  EXPECT_EQ(h.log().records().back().text, "");
  EXPECT_EQ(size.tone, "weak");
}

TEST(SharedWidgetFrames, ArabicRowsRunRightToLeftInsideALeftToRightParent) {
  HeadlessFrame h;
  InLanguage arabic("ar");
  h.frame([&](Ui& ui) {
    // Row and column are both explicitly left to right, so the reversed order can come only from
    // the interface language.
    ui.row(false, [&](Ui& parent) { parent.column(false, [&](Ui& column) { bidi_row(column, "2.1 · 1.5 MB"); }); });
  });
  EXPECT_GT(h.record("2.1").rect.left, h.record("1.5 MB").rect.right) << "the first piece sits at the right";
}

TEST(SharedWidgetFrames, StackedLinesAndCardColumn) {
  HeadlessFrame h;
  const bidi::FontId body = h.gui().style().font(TextStyle::Body);
  const bidi::FontId small = h.gui().style().font(TextStyle::Small);
  const float height = stacked_lines_height(h.gui(), body, small);
  // Empty text still has the height of one line, which gives the font's line height without
  // depending on any characters.
  const float body_line = text_galley(h.gui(), "", body.size, body.family, 0.0f, kWhite).size().y;
  const float small_line = text_galley(h.gui(), "", small.size, small.family, 0.0f, kWhite).size().y;
  // Guards the sum below: with line heights of zero it would compare little more than the 4 pt
  // gap.
  EXPECT_GT(body_line, 0.0f);
  EXPECT_FLOAT_EQ(height, body_line + 4.0f + small_line);

  model::ProfileApp app;
  // With this id the line under the badge is the app's category, which is why the test looks for
  // "Creative Studio" as the tagline.
  app.id = "nothing-listed";
  app.category = "Creative Studio";
  h.frame([&](Ui& ui) {
    card_new_badge(ui, 6.0f, *model::active_profile(), app,
                   [](Ui& row) { badge(row, "NEW", kDarkPalette.text_muted); });
  });
  const WidgetRecord fresh = h.record("NEW");
  const WidgetRecord tagline = h.record("Creative Studio");
  EXPECT_GE(tagline.rect.top, fresh.rect.bottom);
}

}  // namespace
}  // namespace tolvane::ui
