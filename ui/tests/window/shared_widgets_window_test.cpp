// The shared widgets on a real window, in English (dark) and in Arabic (light, mirrored): filter
// segments with their frame, tags, progress bars, captions, scoped buttons, the picture placeholder
// with its arrows and release notes, read back as pixels and written as PNG screenshots.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/recording_backend.h"
#include "ui/details/details_rows.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/carousel.h"
#include "ui/widgets/progress_bar.h"
#include "ui/widgets/release_notes.h"
#include "ui/widgets/scoped_buttons.h"
#include "ui/widgets/segmented_control.h"
#include "ui/widgets/tags.h"
#include "ui/widgets/text_rows.h"
#include "ui/widgets/visuals.h"
#include "window_stage.h"

namespace tolvane::ui {
namespace {

using testing::expect_pixel;
using testing::Shot;

// Draws one panel of shared widgets through a WindowStage, once in English on the dark theme and
// once in Arabic on the light one, and checks the result. Sample::draw reads language and theme
// afresh on each frame, so both have to be set before the frames are shot. The test then finds
// widgets by id in the last frame's log and samples pixels at small offsets from their corners.
// Ids that come from tr() change with the language, so they are looked up through tr() too.
constexpr int kWidth = 900;
constexpr int kHeight = 660;

// The renderer is expected to shorten the pull request link to "#12": that text stands nowhere in
// these notes, so finding it in the widget log shows that the link was recognised.
constexpr const char* kNotes =
    "## What's Changed\n"
    "* Faster start by @ana in https://github.com/kesmark/photo/pull/12\n"
    "* Layers keep their masks when copied\n"
    "Plain text with *emphasis* shown as typed.\n"
    "\n"
    "**Full Changelog**: https://github.com/kesmark/photo/compare/v1...v2\n";

// One object lives through the three frames of a shot, so its state carries from frame to frame;
// each language starts with a new one.
struct Sample {
  testsupport::RecordingBackend backend;
  std::uint8_t filter = 2;
  bool changed = false;
  std::vector<Rect> segments;

  void draw(Ui& ui) {
    const bool rtl = current_language().code == "ar";
    const Palette& p = palette_for(current_theme_is_dark(ui.gui()));
    section_caption(ui, "01", tr("Features"));
    std::vector<SegmentItem> items = {
        {0, std::string(tr("All")), "", 12, std::nullopt},
        {1, std::string(tr("Installed")), "", 3, std::nullopt},
        {2, std::string(tr("Updates")), "", 2, p.warning},
        {3, std::string(tr("Not installed")), "", 0, p.warning},
    };
    // The values become 3, 2, 1, 0 while filter stays 2, so Updates remains selected though it
    // moves from index 2 to index 1.
    if (rtl) std::reverse(items.begin(), items.end());
    segments.clear();
    ui.row(
        rtl,
        [&](Ui& row) {
          // frame_segments needs this frame's rectangles, so the control has to fill the emptied
          // list first.
          segmented_control(row, "Filter", items, filter, standard_segment_colours(p), changed, segments);
          frame_segments(row, segments, rtl);
        },
        34.0f);
    ui.row(rtl, [&](Ui& row) {
      pill_label(row, "LAUNCHER", p.inverse, p.on_inverse);
      pill_label(row, "UPDATE", p.accent, kWhite);
      badge(row, tr("New"), p.text_muted);
      badge(row, "!", p.danger);
    });
    ui.row(
        rtl,
        [&](Ui& row) {
          // At 220 wide, 0.6 fills 132; the test samples 10 from the left, inside the fill, and 10
          // from the right, at 210, on the bare track.
          progress_bar(row, 0.6f, "12 MB of 20 MB", p.accent, 220.0f);
          progress_bar(row, std::nullopt, tr("Downloading…"), p.accent, 220.0f);
        },
        34.0f);
    bidi_row(ui, "2.1 · 1.5 MB · " + std::string(tr("Installed")) + " 2.0");
    ui.row(rtl, [&](Ui& row) {
      remove_repository_button(row, true);
      fetch_verify_button(row, false);
      card_action_button(row, true, tr("Open"), 90.0f);
      stable_channel_button(row, rtl);
      clear_cache_button(row, true, rtl, backend);
    });
    section_caption(ui, "02", tr("Latest release"));
    ui.row(
        rtl,
        [&](Ui& row) {
          const Rect area = row.allocate("picture-area", {320.0f, 200.0f}, Sense::Hover).rect;
          picture_placeholder(row, area, "lead-placeholder", std::nullopt, p, false);
          // Half the 36 px arrow height above the centre: in a 200 px area the arrows span 82 to
          // 118.
          const float middle = area.centre().y - 18.0f;
          carousel_arrow(row, {area.left + 10, middle, area.left + 46, middle + 36}, "shot-prev", true,
                         tr("Previous picture (←)"), p);
          carousel_arrow(row, {area.right - 46, middle, area.right - 10, middle + 36}, "shot-next", false,
                         tr("Next picture (→)"), p);
          row.column(
              false, [&](Ui& column) { render_release_notes(column, kNotes); }, 520.0f);
        },
        200.0f);
  }
};

using SharedWidgetsWindow = testing::ArabicFontTest<>;

TEST_F(SharedWidgetsWindow, EnglishDarkAndArabicLight) {
  testing::WindowStage stage(kWidth, kHeight, arabic_);
  ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";

  for (const bool arabic : {false, true}) {
    SCOPED_TRACE(arabic ? "Arabic" : "English");
    set_language(arabic ? *language_by_code("ar") : kLanguages[0]);
    const bool dark = !arabic;
    stage.theme(dark);
    const Palette& p = palette_for(dark);
    Sample sample;
    // Three frames at about 0.317, 0.333 and 0.35 s; the pixels and the log both belong to the
    // last.
    const Shot shot =
        stage.shoot([&](Gui& gui) { gui.central_panel("shared-widgets", [&](Ui& ui) { sample.draw(ui); }); }, 3, 0.3);
    ASSERT_EQ(shot.width, kWidth);
    EXPECT_TRUE(testing::write_screenshot(shot, arabic ? "shared_widgets_ar_light.png" : "shared_widgets_en_dark.png"));

    const WidgetLog& log = stage.log();
    const auto rect = [&](std::string_view id) { return stage.rect(id); };
    const Rect updates = rect(tr("Updates"));
    expect_pixel(shot, {updates.left + 3, updates.top + 4}, p.inverse, "selected segment");
    expect_pixel(shot, rect("LAUNCHER").min() + Vec2{2, 2}, p.inverse, "pill");
    const Rect fresh = rect(tr("New"));
    expect_pixel(shot, fresh.min() + Vec2{3, 3}, p.sunken, "badge fill");
    const Rect bar = rect("progress/12 MB of 20 MB");
    expect_pixel(shot, {bar.left + 10, bar.bottom - 2}, p.accent, "progress fill");
    // Compared as a whole triple, so one channel unlike the accent's is enough.
    const auto track = shot.at(bar.right - 10, bar.bottom - 2);
    EXPECT_NE(track, testing::rgb(p.accent)) << "the track beyond 60 % is not filled";
    const Rect placeholder = rect("lead-placeholder");
    // Clear of the arrows: the left one ends 46 px in and starts 82 px down.
    expect_pixel(shot, placeholder.min() + Vec2{60, 8}, p.sunken, "placeholder");
    EXPECT_TRUE(log.find("#12") != nullptr);
    if (arabic) {
      // Mirrored: the segments were passed reversed, so "All" sits at the right end.
      EXPECT_GT(rect(tr("All")).left, rect(tr("Updates")).right);
      EXPECT_GT(rect("2.1").left, rect("1.5 MB").right);
    } else {
      // Comparing facing edges also rules out overlap, which comparing left edges alone would
      // miss.
      EXPECT_LT(rect("All").right, rect("Updates").left);
      EXPECT_LT(rect("2.1").right, rect("1.5 MB").left);
    }
  }
}

}  // namespace
}  // namespace tolvane::ui
