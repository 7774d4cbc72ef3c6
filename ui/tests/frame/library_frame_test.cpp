// The library in headless frames: every card action clicked in each state with the request it
// sends, the card's and the table's click areas, the header sort clicks, the chips, "Update all"
// and the banners.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../model/library_rows.h"
#include "headless_frame.h"
#include "imgui_internal.h"
#include "painted_glyphs.h"
#include "ui/app/seen_key.h"
#include "ui/details/details_drawer_model.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/font_families.h"
#include "ui/toolkit/shadow.h"
#include "ui/toolkit/text_painter.h"
#include "ui/views/library/apps_table_view.h"
#include "ui/views/library/banners_model.h"
#include "ui/views/library/banners_view.h"
#include "ui/views/library/card_actions_view.h"
#include "ui/views/library/cards_grid_model.h"
#include "ui/views/library/cards_grid_view.h"
#include "ui/views/library/filter_chips_view.h"
#include "ui/views/library/library_view.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/text_format.h"

namespace tolvane::ui {
namespace {

using native::ProgressStage;
using testing::HeadlessFrame;
using testing::LibraryTest;
using testing::RowOf;

// Fixture for drawing parts of the library straight from the model. A test sets up rows, draws
// with a lambda, finds widgets in the frame's log by id, clicks their rectangles with the same
// lambda, then reads the requests sent or the settings changed.
class LibraryFrames : public LibraryTest {
 protected:
  // Some checks rest on this size: 1200 is the right edge the list's buttons must stay within, and
  // 800 the height by which the library's length is measured.
  HeadlessFrame h{{1200.0f, 800.0f}};

  // Draws the action area of app01 in a row, as the table does.
  void draw_actions(Ui& ui, float width = 300.0f) {
    // A copy, so the row handed to the actions stays the one its state was worked out from, even
    // if drawing changes the app's rows.
    const AppRow copy = row(0);
    // Worked out anew at each draw, so a test that changes installs_supported or the row sees the
    // effect in the next frame.
    const AppState state = app_state(copy, app->platform_os, app->platform_arch, app->installs_supported);
    ui.row(false, [&](Ui& line) { card_actions(line, *app, copy, state, width, true); });
  }
  // Offers the launcher's own update to 0.5.0, with no asset: its download is the release page.
  model::Release offer_launcher_update() {
    // The empty asset list matters: with nothing to download directly, the banner's button opens
    // html_url instead.
    model::Release release = testing::release_with("v0.5.0", {});
    release.html_url = "https://example.test/releases/v0.5.0";
    app->launcher_release = release;
    // Returned as well as stored, so a test can put the same release back after its banner was
    // dismissed.
    return release;
  }
  // Clicks the widget `id` of the action area; the requests it sent.
  std::vector<std::string> click_action(const std::string& id, float width = 300.0f) {
    // One lambda serves the search and the click, so the rectangle found in the first frame still
    // fits what is drawn when the click lands.
    const auto draw = [&](Ui& ui) { draw_actions(ui, width); };
    h.frame(draw);
    const WidgetRecord* found = h.log().find(id);
    // The failure is recorded here because the empty result alone would look right to a case that
    // expects no requests.
    if (found == nullptr) {
      ADD_FAILURE() << "no widget " << id;
      return {};
    }
    h.click(found->rect, draw);
    // Parks the pointer outside the window and draws once more, so the next call starts with
    // nothing hovered. A pointer left resting on a spot can have its click ignored when another
    // button appears there, as the double-click test shows.
    h.move_pointer({-100, -100});
    h.frame(draw);
    // Hands over the requests since the last call and leaves none behind, so successive clicks can
    // be compared one by one.
    return sent();
  }
};

// Puts the first app through its states one after another and clicks the widget named for each.
// Installing, retrying, updating and resuming share the Install request; discarding, cancelling
// and leaving the queue share Cancel.
TEST_F(LibraryFrames, EachCardActionSendsItsRequest) {
  use_library(2);
  const auto& a = app_at(0);
  struct Case {
    const char* name;
    AppRow row;
    std::string widget;
    std::vector<std::string> requests;
  };
  // A request reads as its kind, a colon and the app's id. The percentage belongs to the resume
  // button's id: partial(1, 2) is one of two parts, hence 50%.
  const std::vector<Case> cases = {
      {"install", RowOf(a).found("1.0.0"), "Install", {"Install:app01"}},
      {"retry install", RowOf(a).found("1.0.0").kept(), "Retry install", {"Install:app01"}},
      {"open", RowOf(a).found("1.0.0").at("1.0.0"), "Open", {"Launch:app01"}},
      {"update", RowOf(a).found("1.2.0").at("1.0.0"), "Update to 1.2.0", {"Install:app01"}},
      {"resume", RowOf(a).found("1.0.0").partial(1, 2), "Resume download · 50%", {"Install:app01"}},
      {"discard", RowOf(a).found("1.0.0").partial(1, 2), "Discard download", {"Cancel:app01"}},
      {"pause", RowOf(a).found("1.0.0").downloading(12, 30), "Pause download", {"Pause:app01"}},
      {"cancel download", RowOf(a).found("1.0.0").downloading(12, 30), "Cancel download", {"Cancel:app01"}},
      {"stop waiting", RowOf(a).found("1.0.0").job(ProgressStage::WaitingForOtherApp), "Cancel", {"Cancel:app01"}},
      {"blocked label", RowOf(a).found("1.0.0").blocked(3), "Build blocked", {}},
      {"checking label", RowOf(a), "Checking…", {}},
  };
  for (const Case& c : cases) {
    set(0, c.row);
    // The two label cases expect an empty list: the label has to be found and clicked, and the
    // click must send nothing.
    EXPECT_EQ(click_action(c.widget, 320.0f), c.requests) << c.name;
  }
  // Verifying and installing offer nothing to click.
  set(0, RowOf(a).found("1.0.0").job(ProgressStage::Installing));
  // Drawn without a click, since the point here is which widgets are absent; click_action would
  // report a missing one as a failure.
  h.frame([&](Ui& ui) { draw_actions(ui); });
  EXPECT_EQ(h.log().find("Pause download"), nullptr);
  EXPECT_EQ(h.log().find("Cancel download"), nullptr);
  // A stage's progress is recorded under "progress/" and its text, which shows that the action
  // area was drawn and merely lacks the buttons.
  ASSERT_NE(h.log().find("progress/Installing…"), nullptr);
  EXPECT_FALSE(h.log().find("Checking…") != nullptr);
}

// Without install support the button opens the asset in the browser instead of sending a request,
// so its effect shows in opened_urls while the request list stays empty.
TEST_F(LibraryFrames, DownloadOnlyOpensTheAssetAndBlockedLabelsAreDisabled) {
  use_library(1);
  app->installs_supported = false;
  set(0, RowOf(app_at(0)).found("1.0.0"));
  EXPECT_TRUE(click_action("Download for Windows").empty());
  EXPECT_EQ(h.opened_urls, std::vector<std::string>{"https://example.test/app01-1.0.0-windows-x64.msi"});
  // Back on before the blocked row is drawn, since the state depends on this flag as well as on
  // the row.
  app->installs_supported = true;
  set(0, RowOf(app_at(0)).found("1.0.0").blocked(1));
  h.frame([&](Ui& ui) { draw_actions(ui); });
  // The label is still recorded, but as disabled; that is how a row with a blocked build differs
  // from one offering Install.
  EXPECT_FALSE(h.record("Build blocked").enabled);
}

// A card is one large click area with buttons lying on it. A click on a button must reach the
// button alone, while a click elsewhere on the card opens the details and sends nothing.
TEST_F(LibraryFrames, CardButtonsKeepTheirClicksAndTheSurfaceOpensDetails) {
  use_library(3);
  set(0, RowOf(app_at(0)).found("1.0.0"));
  const std::vector<std::string> ids{"app01", "app02", "app03"};
  const auto draw = [&](Ui& ui) { cards_grid(ui, *app, ids, palette_for(true).text_muted); };
  h.frame(draw);
  const WidgetRecord card = h.record("card-openapp01");
  EXPECT_EQ(card.label, "Photo details");
  // Neighbours overlap by one point: if the first card ended at 400, the second would start at
  // 399, so the border between them is drawn one point thick, not two.
  EXPECT_EQ(h.record("card-openapp02").rect.left, card.rect.right - 1) << "neighbours share their border";
  EXPECT_EQ(card.rect.height(), 280.0f);
  h.click(h.record("Install").rect, draw);
  EXPECT_EQ(sent(), std::vector<std::string>{"Install:app01"});
  EXPECT_FALSE(app->details_app) << "the button keeps its click";
  // A patch 10 points square near the card's left edge, 100 points down a card 280 high, where no
  // button lies. Moving the card's contents may mean moving this patch.
  h.click({card.rect.left + 5, card.rect.top + 100, card.rect.left + 15, card.rect.top + 110}, draw);
  EXPECT_EQ(app->details_app, "app01");
  // The install request was already taken by the earlier call, so an empty list here speaks for
  // the click on the surface alone.
  EXPECT_TRUE(sent().empty());
}

TEST_F(LibraryFrames, TheCardMenuHoldsTheDetailsActionsWithTheirLinks) {
  use_library(1);
  set(0, RowOf(app_at(0)).found("1.0.0"));
  const std::vector<std::string> ids{"app01"};
  const auto draw = [&](Ui& ui) { cards_grid(ui, *app, ids, palette_for(true).text_muted); };
  h.frame(draw);
  EXPECT_EQ(h.log().find_label("Hide App"), nullptr) << "closed at first";
  h.click(h.record("card-menu-button").rect, draw);
  // Draws another frame after the click that opened the menu, so the log searched below holds its
  // entries.
  h.frame(draw);
  EXPECT_NE(h.log().find_label("GitHub repository"), nullptr) << "cards list the link entries";
  const WidgetRecord* hide = h.log().find_label("Hide App");
  // Asserted, not expected: the next line reads through the pointer, and a missing entry would
  // crash the run.
  ASSERT_NE(hide, nullptr);
  h.click(hide->rect, draw);
  EXPECT_TRUE(app->settings.hidden.contains("app01"));
}

// The card's menu stands out from the cards beneath it with the theme's popup shadow.
TEST_F(LibraryFrames, TheCardMenuCastsTheThemesShadow) {
  use_library(1);
  set(0, RowOf(app_at(0)).found("1.0.0"));
  const std::vector<std::string> ids{"app01"};
  const auto draw = [&](Ui& ui) { cards_grid(ui, *app, ids, palette_for(true).text_muted); };
  h.frame(draw);
  h.click(h.record("card-menu-button").rect, draw);
  h.frame(draw);
  // Dear ImGui can keep a newly opened window hidden while it measures the contents. The further
  // frame gives the menu its final size and lets the search below, which skips hidden windows,
  // find it.
  h.frame(draw);
  const ImGuiWindow* menu = nullptr;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
    // The last match wins. Dear ImGui keeps its windows from back to front, so that is the popup
    // lying on top.
    if ((w->Flags & ImGuiWindowFlags_Popup) != 0 && w->Active && !w->Hidden) menu = w;
  }
  ASSERT_NE(menu, nullptr) << "the menu is open";
  const Rect rect = Rect::from_min_size({menu->Pos.x, menu->Pos.y}, {menu->Size.x, menu->Size.y});
  const Shadow shadow = h.gui().style().visuals.popup_shadow;
  // Worked out from the menu's real rectangle by the toolkit's own function, so the check follows
  // the theme if its shadow changes.
  const auto layers = shadow_layers(rect, shadow);
  ASSERT_FALSE(layers.empty()) << "the theme gives menus a shadow";
  EXPECT_TRUE(h.fill_colour(layers.front().rect).has_value()) << "its outermost layer, beyond the menu";
  EXPECT_TRUE(h.fill_colour(rect).has_value()) << "the menu's own fill over it";
}

TEST_F(LibraryFrames, ReducedMotionShowsTheHoverAtOnce) {
  use_library(1);
  // Stands for the system's setting, not the launcher's own; the hover effect has to respect it as
  // well.
  app->system_motion_reduced = true;
  const std::vector<std::string> ids{"app01"};
  const auto draw = [&](Ui& ui) { cards_grid(ui, *app, ids, palette_for(true).text_muted); };
  h.frame(draw);
  const Rect card = h.record("card-openapp01").rect;
  // The accent bar lies one point inside the card's border and is two points high. For a card from
  // 0 to 400 across with its top at 0, it runs from 1 to 399 and from 1 to 3 down.
  const Rect bar{card.left + 1, card.top + 1, card.right - 1, card.top + 3};
  EXPECT_EQ(h.fill_colour(bar), std::nullopt) << "no accent bar at rest";
  h.move_pointer({card.left + 30, card.top + 120});
  h.frame(draw);
  // One frame has been drawn since the pointer arrived. The fill is looked up by the full bar's
  // rectangle, so a bar still growing would not be found.
  EXPECT_EQ(h.fill_colour(bar), imgui_colour(rgb_colour(app_at(0).accent))) << "the whole bar in the first frame";
}

// Covers the two click areas of the table: header cells, which change the sort settings, and the
// app cell, which opens the details. The other cells of a row must not act as a way in.
TEST_F(LibraryFrames, TableHeaderSortsAndTheAppCellOpensDetails) {
  use_library(3);
  app->settings.view = ViewMode::Table;
  app->settings.sort = SortKey::Name;
  set(1, RowOf(app_at(1)).offline("the server answered 503"));
  // The third id belongs to no app. It stands before app03 so that the last check can tell
  // skipping one id from stopping at it.
  const std::vector<std::string> ids{"app01", "app02", "nothing", "app03"};
  const auto draw = [&](Ui& ui) { cards_grid(ui, *app, ids, palette_for(true).text_muted); };
  h.frame(draw);
  const WidgetRecord name = h.record("sort-App");
  EXPECT_TRUE(name.selected);
  EXPECT_EQ(h.record("sort-Status").rect.width(), 176.0f);
  EXPECT_EQ(h.record("sort-App").rect.height(), 42.0f);
  // The table is already sorted by name, so this click keeps the key and turns the direction from
  // ascending to descending.
  h.click(name.rect, draw);
  EXPECT_EQ(app->settings.sort, SortKey::Name);
  EXPECT_TRUE(app->settings.sort_descending) << "the same key flips";
  h.click(h.record("sort-Latest").rect, draw);
  EXPECT_EQ(app->settings.sort, SortKey::Latest);
  EXPECT_TRUE(app->settings.sort_descending);
  const WidgetRecord cell = h.record("open-app02");
  EXPECT_EQ(cell.rect.height(), 62.0f);
  EXPECT_EQ(cell.label, "Vector details");
  h.click(cell.rect, draw);
  EXPECT_EQ(app->details_app, "app02");
  // Cleared so that a value found after the next click could have come from that click alone.
  app->details_app.reset();
  h.click(h.record("Not available here").rect, draw);
  EXPECT_FALSE(app->details_app) << "the status cell is no way into the details";
  EXPECT_NE(h.log().find("open-app03"), nullptr) << "an id without a row is skipped, the next row drawn";
}

TEST_F(LibraryFrames, LongCellTextsAreCutWithAnEllipsis) {
  use_library(1);
  app->settings.view = ViewMode::Table;
  const std::string category =
      "Tools for the long winter evenings when nothing else is left to do at all, "
      "and then some more tools for the mornings after those evenings";
  const_cast<model::ProfileApp&>(app_at(0)).category = category;
  const std::vector<std::string> ids{"app01"};
  const auto draw = [&](Ui& ui) { cards_grid(ui, *app, ids, palette_for(true).text_muted); };
  h.frame(draw);
  // The record is found by the uncut text, its id, while its text field holds what was really
  // drawn. That is what lets the two be compared.
  const WidgetRecord label = h.record(category);
  EXPECT_TRUE(label.text.ends_with("…")) << label.text;
  // Lengths are in bytes and the ellipsis takes three in UTF-8, so this holds when the cut removed
  // more than three bytes.
  EXPECT_LT(label.text.size(), category.size());
  EXPECT_LE(label.rect.right, h.record("open-app01").rect.right);
}

// Four apps have an update, and both the chip and the button count four. The third also has a
// channel build state and the fourth a download under way, so "Update all" sends requests for the
// first two alone.
TEST_F(LibraryFrames, ChipsFilterAndUpdateAllSendsOnlyWhatItMay) {
  use_library(4);
  for (std::size_t i = 0; i < 4; ++i) set(i, RowOf(app_at(i)).found("2.0.0").at("1.0.0"));
  row(2).channel_builds = ChannelBuildState{{}, 2};
  row(3).progress = native::DownloadProgress{};
  const auto draw = [&](Ui& ui) { library_view(ui, *app, palette_for(true).text_muted); };
  h.frame(draw);
  // A copy of the record, so its rectangle can still be clicked after later frames have been
  // drawn.
  const WidgetRecord updates = h.record("Updates");
  EXPECT_EQ(updates.label, "Updates 4");
  h.click(h.record("Update all (4)").rect, draw);
  EXPECT_EQ(sent(), (std::vector<std::string>{"Install:app01", "Install:app02"}));
  h.click(updates.rect, draw);
  EXPECT_EQ(app->settings.filter, Filter::Updates);
  // The click changes the filter; a fresh frame is needed before the chip is read as selected.
  h.frame(draw);
  EXPECT_TRUE(h.record("Updates").selected);
  EXPECT_NE(h.log().find("sort"), nullptr) << "the Sort combo in Grid view";
  app->settings.view = ViewMode::Table;
  h.frame(draw);
  EXPECT_EQ(h.log().find("sort"), nullptr) << "no Sort combo in Table view";
}

TEST_F(LibraryFrames, SortMenuChoosesTheDefaultDirection) {
  use_library(2);
  const auto draw = [&](Ui& ui) { library_view(ui, *app, palette_for(true).text_muted); };
  // The second round picks the key that is already in force. A table header would flip the
  // direction then; the menu must set the key's default again.
  for (int choice = 0; choice < 2; ++choice) {
    h.frame(draw);
    h.click(h.record("sort").rect, draw);
    ASSERT_NE(h.log().find("Newest release"), nullptr) << "the menu is open";
    h.click(h.record("Newest release").rect, draw);
    EXPECT_EQ(app->settings.sort, SortKey::Released);
    EXPECT_TRUE(app->settings.sort_descending) << "choice " << choice << ": newest first, never flipped";
  }
  h.frame(draw);
  EXPECT_EQ(h.log().find("Suite order"), nullptr) << "the menu closed after the choice";
  // The combo keeps the id "sort" whatever is chosen, and its text names the current choice.
  EXPECT_EQ(h.record("sort").text, "Newest release");
}

TEST_F(LibraryFrames, HiddenChipComesAndGoesWithHiddenApps) {
  use_library(3);
  const auto draw = [&](Ui& ui) { library_view(ui, *app, palette_for(true).text_muted); };
  h.frame(draw);
  EXPECT_EQ(h.log().find("Hidden Apps"), nullptr);
  // The chip depends on this set alone: it appears once the set has an entry and shows how many
  // there are.
  app->settings.hidden = {"app02"};
  h.frame(draw);
  const WidgetRecord hidden = h.record("Hidden Apps");
  EXPECT_EQ(hidden.label, "Hidden Apps 1");
  h.click(hidden.rect, draw);
  EXPECT_EQ(app->settings.filter, Filter::Hidden);
  // Emptied while the Hidden filter is in force, which would leave the user on a filter whose chip
  // is gone.
  app->settings.hidden.clear();
  h.frame(draw);
  EXPECT_EQ(app->settings.filter, Filter::All) << "nothing hidden any more: back to All";
  // One frame was enough for both, so the filter is put right before the chips are drawn and no
  // frame shows a row without a selected chip.
  EXPECT_TRUE(h.record("All").selected);
}

TEST_F(LibraryFrames, EmptyLibraryShowsItsCaption) {
  use_library(2);
  // Two apps exist but neither matches, so the list is empty because of the search and not for
  // want of apps.
  app->search_query = "no such app";
  const auto draw = [&](Ui& ui) { library_view(ui, *app, palette_for(true).text_muted); };
  h.frame(draw);
  EXPECT_NE(h.log().find("No apps match"), nullptr);
  EXPECT_NE(h.log().find("All"), nullptr) << "the chip row stays";
}

// Shows two banners at once, the launcher's update above a notice from the feed, and follows their
// buttons. Links land in opened_urls, a dismissed notice in the settings, and a dismissed launcher
// update simply clears its release.
TEST_F(LibraryFrames, BannersDismissAndLearnMore) {
  use_library(1);
  const model::Release release = offer_launcher_update();
  app->feed_notices = {
      {"maintenance", "Maintenance tonight", "Downloads pause for an hour.", "https://example.test/status", {}}};
  const auto draw = [&](Ui& ui) { library_view(ui, *app, palette_for(true).text_muted); };
  h.frame(draw);
  h.frame(draw);
  EXPECT_NE(h.log().find("Tolvane 0.5.0 is available."), nullptr);
  h.click(h.record("Learn more").rect, draw);
  EXPECT_EQ(h.opened_urls, std::vector<std::string>{"https://example.test/status"});
  h.click(h.record("Download").rect, draw);
  EXPECT_EQ(h.opened_urls.back(), "https://example.test/releases/v0.5.0") << "no asset: the release page";
  // Two Dismiss crosses: the launcher banner's comes first.
  const auto dismiss_rects = [&] {
    // Both crosses have the id "Dismiss", so a lookup by id cannot tell them apart. They are
    // gathered from the records in drawing order instead, from the latest frame at each call.
    std::vector<Rect> rects;
    for (const WidgetRecord& r : h.log().records())
      if (r.id == "Dismiss") rects.push_back(r.rect);
    return rects;
  };
  ASSERT_EQ(dismiss_rects().size(), 2u);
  // The lower banner goes first. Its removal leaves the launcher's cross at index 0; the other way
  // round, index 1 might no longer exist.
  h.click(dismiss_rects()[1], draw);
  EXPECT_TRUE(app->settings.dismissed_notices.contains("maintenance"));
  h.click(dismiss_rects()[0], draw);
  EXPECT_FALSE(app->launcher_release);
  // The dismissal cleared the release, and the banner needs it again to show the waiting update
  // and its cancel button.
  app->launcher_release = release;
  app->launcher_progress = native::DownloadProgress{ProgressStage::WaitingForOtherApp, 0, 0};
  h.frame(draw);
  h.click(h.record("Cancel update").rect, draw);
  // The launcher's own update uses the id "tolvane" where an app's would stand. The requests are
  // read here for the first time, so a single entry also shows that the links and crosses before
  // it sent none.
  EXPECT_EQ(sent(), std::vector<std::string>{"Cancel:tolvane"});
}

// A link's arrow follows the end of its text: at its right in English, at its left in Arabic, on a
// card's links and a banner's alike, whether or not the text itself is translated.
TEST_F(LibraryFrames, ALinksArrowEndsItsText) {
  use_library(1);
  app->feed_notices = {{"maintenance", "Maintenance tonight", "", "https://example.test/status", {}}};
  app->settings.view = ViewMode::Grid;
  const auto draw = [&](Ui& ui) { library_view(ui, *app, palette_for(true).text_muted); };
  for (const bool arabic : {false, true}) {
    set_language(arabic ? *language_by_code("ar") : kLanguages[0]);
    h.frame(draw);
    h.frame(draw);
    for (const char* text : {"Website", "GitHub", "Learn more"}) {
      SCOPED_TRACE(std::string(arabic ? "ar " : "en ") + text);
      // Looked up by its translation, since a widget's id is the text in the interface's language.
      const WidgetRecord link = h.record(tr(text));
      const std::vector<testing::PaintedImage> images = testing::painted_images_in(link.rect);
      // With a single image, front and back would be the same glyph and its side would prove
      // nothing.
      ASSERT_GE(images.size(), 2u);
      // The images come from left to right, so the end of a text is the last one in English and
      // the first in Arabic.
      const testing::PaintedImage& end = arabic ? images.front() : images.back();
      EXPECT_TRUE(testing::shows(h, end, "\u2197", caption_format().font)) << "the arrow at the text's end";
    }
  }
  // The language is shared by the whole program and outlives the fixture, so it is put back for
  // the tests that follow.
  set_language(kLanguages[0]);
}

// Each banner sentence keeps its full stop at its end: the launcher's own title reads in the
// interface's direction, an announcement in that of its own text (English in the Arabic interface
// too).
TEST_F(LibraryFrames, BannerSentencesEndWithTheirFullStop) {
  use_library(1);
  const model::Release release = offer_launcher_update();
  // With no title and no link, the body is the one sentence this banner shows.
  const model::Notice notice{"resume", "", "Paused downloads resume where they stopped.", std::nullopt, std::nullopt};
  app->feed_notices = {notice};
  const auto draw = [&](Ui& ui) { library_view(ui, *app, palette_for(true).text_muted); };
  const float body = h.gui().style().font(TextStyle::Body).size;
  for (const bool arabic : {false, true}) {
    set_language(arabic ? *language_by_code("ar") : kLanguages[0]);
    h.frame(draw);
    h.frame(draw);
    struct Case {
      std::string text;
      bidi::FontId font;
      bool stop_at_left;
    };
    // Built inside the loop, after the language is set, because the launcher's title is translated
    // and serves as the id to look up. In Arabic its full stop moves to the left, while the
    // English notice keeps its own at the right.
    const Case cases[] = {
        {launcher_banner_plan(*app, release).title, {body, "medium"}, arabic},
        {notice.body, {body, std::string(kProportionalFamily)}, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(arabic ? "ar: " : "en: ") + c.text);
      const WidgetRecord label = h.record(c.text);
      const std::vector<testing::PaintedImage> images = testing::painted_images_in(label.rect);
      ASSERT_GE(images.size(), 2u);
      const testing::PaintedImage& end = c.stop_at_left ? images.front() : images.back();
      // Compares the painted glyph with a full stop in the label's own font, so a wrong family or
      // size in the case would fail even with the stop in its place.
      EXPECT_TRUE(testing::shows(h, end, ".", c.font)) << "the full stop at the sentence's end";
    }
  }
  set_language(kLanguages[0]);
}

// Rows outside the window are skipped but their height is still reserved, so the scroll range
// stays true. The log shows which rows were drawn, and a button placed after the library shows
// where its reserved room ends.
TEST_F(LibraryFrames, OnlyTheRowsOnScreenAreDrawnAndTheRestKeepTheirRoom) {
  use_library(40);
  std::vector<std::string> ids;
  for (const AppRow& r : app->apps) ids.push_back(r.id());
  const auto draw = [&](Ui& ui) {
    cards_grid(ui, *app, ids, palette_for(true).text_muted);
    bidi_button(ui, "after the library", false, BidiButtonStyle::Quiet, 0.0f, 28.0f);
  };
  struct Case {
    ViewMode view;
    std::string prefix;  // of the id of the card's or row's click area, before the app's id
  };
  for (const Case& c : {Case{ViewMode::Grid, "card-open"}, Case{ViewMode::Table, "open-"}}) {
    app->settings.view = c.view;
    h.frame(draw);
    EXPECT_NE(h.log().find(c.prefix + "app01"), nullptr) << c.prefix;
    EXPECT_EQ(h.log().find(c.prefix + "app30"), nullptr) << c.prefix << "app30 lies far below the window";
    // Until keys lead focus, the last one is not drawn either (it is where Shift+Tab comes in).
    EXPECT_EQ(h.log().find(c.prefix + "app40"), nullptr) << c.prefix;
    const auto drawn = std::count_if(h.log().records().begin(), h.log().records().end(),
                                     [&](const WidgetRecord& r) { return r.id.starts_with(c.prefix + "app"); });
    // Counts click areas, of which a card or row has one; the whole log would also count the
    // buttons and labels on them.
    EXPECT_LT(drawn, 20) << c.prefix << ": about a screenful is drawn";
    // Three window heights are 2400 points. In the table, forty rows of 62 points make 2480, so
    // leaving out even two of them would fail.
    EXPECT_GT(h.record("after the library").rect.top, 3 * 800.0f) << "the library still holds the room of all forty";
  }
}

// Every record of the last frame whose id is `id`.
std::vector<WidgetRecord> all_of(const HeadlessFrame& h, std::string_view id) {
  // Collects copies, so the result may be kept while further frames are drawn.
  std::vector<WidgetRecord> found;
  for (const WidgetRecord& record : h.log().records()) {
    if (record.id == id) found.push_back(record);
  }
  return found;
}

// Guards against a layout that feeds on its own last result: a row sized from the previous frame
// could grow a little each time until its buttons leave the window.
TEST_F(LibraryFrames, ListRowsFitTheLibraryFrameAfterFrame) {
  use_library(4, true);
  for (std::size_t i = 0; i < 4; ++i) set(i, RowOf(app_at(i)).found("1.0.0"));
  app->settings.view = ViewMode::Table;
  const auto draw = [&](Ui& ui) { library_view(ui, *app, palette_for(true).text_muted); };
  for (int i = 0; i < 3; ++i) h.frame(draw);
  // A copy, since the log will hold other frames by the time the two are compared.
  const std::vector<WidgetRecord> settled = h.log().records();
  // Two seconds' worth of frames at sixty a second. The rectangles are compared exactly, so even a
  // tiny drift per frame would have added up and would show.
  for (int i = 0; i < 120; ++i) h.frame(draw);
  const std::vector<WidgetRecord>& later = h.log().records();
  // The sizes must agree before the loop below uses one index for both lists.
  ASSERT_EQ(later.size(), settled.size());
  for (std::size_t i = 0; i < later.size(); ++i) EXPECT_EQ(later[i].rect, settled[i].rect) << later[i].id;
  const std::vector<WidgetRecord> installs = all_of(h, "Install");
  ASSERT_EQ(installs.size(), 4u);
  for (const WidgetRecord& install : installs) EXPECT_LE(install.rect.right, 1200.0f) << "the actions stay in reach";
  // The buttons were recorded in the order of the rows, so index 1 belongs to app02.
  h.click(installs[1].rect, draw);
  EXPECT_EQ(sent(), std::vector<std::string>{"Install:app02"});
}

// In the list, an update's button may be cut to fit its column, but never inside the version it
// offers: the words before it give way.
TEST_F(LibraryFrames, AnUpdateButtonNeverCutsItsVersion) {
  use_library(3, true);
  // The middle one is long on purpose: it leaves the words before it the least room in a narrow
  // column.
  const char* versions[] = {"1.4.12", "10.20.30-beta.4", "2.0.1"};
  for (std::size_t i = 0; i < 3; ++i) set(i, RowOf(app_at(i)).found(versions[i]).at("1.0.0"));
  app->settings.view = ViewMode::Table;
  // From a fairly wide library down to a cramped one, so the button passes from much room to
  // little.
  for (const float width : {890.0f, 700.0f, 560.0f}) {
    SCOPED_TRACE(width);
    const auto draw = [&](Ui& ui) {
      ui.column(
          false, [&](Ui& column) { library_view(column, *app, palette_for(true).text_muted); }, width);
    };
    for (int i = 0; i < 3; ++i) h.frame(draw);
    // Counts the buttons examined, as the loop would otherwise pass without having found one.
    int buttons = 0;
    for (const WidgetRecord& record : h.log().records()) {
      // Screen readers are told "Update {name} to {version}"; the button shows "Update to {version}".
      const std::size_t to = record.label.rfind(" to ");
      // The last " to " is taken because an app's name could contain the same word. A text such as
      // "Update all (3)" has the prefix but no " to " and is passed over.
      if (!record.label.starts_with("Update ") || to == std::string::npos) continue;
      ++buttons;
      // Skips the four characters of " to ". In "Update Vector to 2.0.1" they start at index 13,
      // so the version starts at 17.
      const std::string version = record.label.substr(to + 4);
      EXPECT_TRUE(record.text.ends_with(version)) << record.text << " keeps " << version << " whole";
      // Cut, the words before the version give way, or go whole.
      if (record.text != "Update to " + version && record.text != version) {
        // The ellipsis with a space after it marks a cut that fell before the version, at the edge
        // of a word.
        EXPECT_NE(record.text.find("\u2026 "), std::string::npos) << record.text;
      }
    }
    EXPECT_EQ(buttons, 3);
  }
}

// A later catalog's app is new in the grid's card and in the list row, until its card has been
// on screen for a second.
TEST_F(LibraryFrames, CardsAndListRowsShowTheNewBadgeUntilTheSeenTimerRetiresIt) {
  use_library(3, true);
  for (const ViewMode view : {ViewMode::Grid, ViewMode::Table}) {
    app->settings.view = view;
    // The grid's round ends with app02 marked as seen, so the mark is taken away again for the
    // table's round.
    app->settings.kesmark.seen_apps.erase(seen_key("app02"));
    const auto draw = [&](Ui& ui) { library_view(ui, *app, palette_for(true).text_muted); };
    h.frame(draw);
    const std::vector<WidgetRecord> news = all_of(h, "New");
    ASSERT_EQ(news.size(), 1u) << "only the unseen app";
    // The grid places the badge somewhere on the card, so the card's click area is the measure.
    // The list puts it beside the name, so there the name's label is.
    const WidgetRecord name = view == ViewMode::Grid ? h.record("card-openapp02") : h.record(app_at(1).name);
    if (view == ViewMode::Grid) {
      EXPECT_TRUE(name.rect.contains(news[0].rect.centre())) << "inside app02's card";
    } else {
      EXPECT_GT(news[0].rect.centre().y, name.rect.top) << "on the name's line";
      EXPECT_LT(news[0].rect.centre().y, name.rect.bottom);
      EXPECT_GT(news[0].rect.left, name.rect.right) << "after the name";
    }
    // Thirty frames are half a second, so a frame stands for a sixtieth. The badge must still
    // count as unseen at this point.
    for (int i = 0; i < 30; ++i) h.frame(draw);
    EXPECT_EQ(app->settings.kesmark.seen_apps.count(seen_key("app02")), 0u) << "half a second";
    EXPECT_TRUE(h.gui().repaint().deadline()) << "the timer asks for the frames it needs";
    // About thirty more frames complete the second. The limit of 35 leaves a little slack and ends
    // the loop if the mark does not come.
    int frames = 0;
    while (app->settings.kesmark.seen_apps.count(seen_key("app02")) == 0 && frames++ < 35) h.frame(draw);
    EXPECT_EQ(app->settings.kesmark.seen_apps.count(seen_key("app02")), 1u);
    // The frame that marks it seen still drew the badge: the next one must come without input.
    const std::optional<double> deadline = h.gui().repaint().deadline();
    ASSERT_TRUE(deadline) << "the badge would stay until the next input";
    // A frame lasts about 0.017 seconds, so 0.02 from now means the very next one.
    EXPECT_LE(*deadline, h.now() + 0.02);
    h.frame(draw);
    EXPECT_TRUE(all_of(h, "New").empty());
  }
}

TEST_F(LibraryFrames, ProductPagesOpenInTheInterfaceLanguage) {
  use_library(1, true);
  set_language(*language_by_code("ar"));
  const std::string page = localized_product_page(*model::active_profile(), "app01", "ar").value();
  // Makes sure the expected address really is the Arabic one; otherwise the comparison below could
  // agree on a page that was not localised.
  ASSERT_NE(page.find("/ar/products/app01/"), std::string::npos) << page;
  const auto draw = [&](Ui& ui) { library_view(ui, *app, palette_for(true).text_muted); };
  for (const ViewMode view : {ViewMode::Grid, ViewMode::Table}) {
    app->settings.view = view;
    // Cleared for each view, so the exact comparison covers one click and not the one before it.
    h.opened_urls.clear();
    h.frame(draw);
    const WidgetRecord link = h.record(tr("Product page"));
    EXPECT_EQ(link.tone, "standard");
    h.click(link.rect, draw);
    EXPECT_EQ(h.opened_urls, std::vector<std::string>{page});
  }
  set_language(kLanguages[0]);
}

// Pausing replaces the pause button with others in the same place, so the second click of a double
// click could throw the download away. A click from a pointer that has not moved since is
// therefore ignored.
TEST_F(LibraryFrames, TheSecondClickOfADoubleClickOnPauseDiscardsNothing) {
  use_library(1);
  set(0, RowOf(app_at(0)).found("1.0.0").downloading(12, 30));
  const auto draw = [&](Ui& ui) { draw_actions(ui, 300.0f); };
  h.frame(draw);
  // The point is kept rather than the widget, since the clicks below must hit the same spot
  // whatever is drawn there.
  const Vec2 at = h.record("Pause download").rect.centre();
  h.click_at(at, [&] { h.frame(draw); });
  EXPECT_EQ(sent(), std::vector<std::string>{"Pause:app01"});
  // The job ends and the kept download is reported: the discard glyph lands under the pointer.
  set(0, RowOf(app_at(0)).found("1.0.0").partial(12u << 20, 30u << 20));
  h.frame(draw);
  // A precondition: if the discard button lay elsewhere, the next click would send nothing for the
  // wrong reason.
  ASSERT_TRUE(h.record("Discard download").rect.contains(at));
  h.click_at(at, [&] { h.frame(draw); });
  EXPECT_TRUE(sent().empty()) << "the resting pointer's click is ignored";
  // Moves 8 points away and draws a frame so the move is noticed. The click then goes back to the
  // same point as before, so the movement is the one thing that differs.
  h.move_pointer(at + Vec2{0.0f, 8.0f});
  h.frame(draw);
  h.click_at(at, [&] { h.frame(draw); });
  EXPECT_EQ(sent(), std::vector<std::string>{"Cancel:app01"}) << "once the pointer moved, it counts";
}

// Hovering a build notice lists the channel's notices in its popup, one line each in the
// language's direction, on the card and in the table alike.
TEST_F(LibraryFrames, TheBuildNoticePopupShowsEachNoticeOnALineOfItsOwn) {
  // Runs through both languages and both views. The row carries two notices, each with an English
  // and an Arabic text, and the popup has to pick the one for the interface's language.
  use_library(1);
  set(0, RowOf(app_at(0)).found("1.0.0").blocked(
             0, {{"Needs a newer graphics driver", "يحتاج برنامج تشغيل أحدث"}, {"Old GPU", "قديم"}}));
  const auto draw = [&](Ui& ui) { library_view(ui, *app, palette_for(true).text_muted); };
  for (const bool arabic : {false, true}) {
    set_language(arabic ? *language_by_code("ar") : kLanguages[0]);
    for (const ViewMode view : {ViewMode::Grid, ViewMode::Table}) {
      SCOPED_TRACE(std::string(arabic ? "ar " : "en ") + (view == ViewMode::Grid ? "grid" : "table"));
      app->settings.view = view;
      // Takes the pointer off the marker of the previous round, so the popup must be opened afresh
      // by this round's hover.
      h.move_pointer({-100, -100});
      h.frame(draw);
      const WidgetRecord marker = h.record(tr("Build warning"));
      h.move_pointer(marker.rect.centre());
      h.frame(draw);
      h.frame(draw);
      const WidgetRecord* first = h.log().find(arabic ? "يحتاج برنامج تشغيل أحدث" : "Needs a newer graphics driver");
      const WidgetRecord* second = h.log().find(arabic ? "قديم" : "Old GPU");
      ASSERT_NE(first, nullptr) << "the popup draws the notices as labels";
      ASSERT_NE(second, nullptr);
      EXPECT_EQ(first->role, WidgetRole::Label);
      EXPECT_GT(second->rect.top, first->rect.top) << "one notice under the other";
      // The two texts differ in length, so their edges can meet on one side alone: the right in
      // Arabic, the left in English. Equal edges there show that both lines start from the same
      // side.
      if (arabic) {
        EXPECT_EQ(second->rect.right, first->rect.right) << "right to left, flush with the end edge";
      } else {
        EXPECT_EQ(second->rect.left, first->rect.left);
      }
    }
  }
  set_language(kLanguages[0]);
}

// "Build blocked" after the "Not available here" badge reads in full inside the Status column, in
// English, Arabic and German (long words).
TEST_F(LibraryFrames, TheStatusCellShowsABlockedBuildInFull) {
  // The status cell holds a badge and a notice that must both fit a column of fixed width. Long
  // words make that hardest, so the check compares their edges with the column's as well as the
  // notice's text.
  use_library(1);
  set(0, RowOf(app_at(0)).found("0.9.0").blocked(1, {{"Needs a newer graphics driver", "يحتاج برنامج تشغيل أحدث"}}));
  app->settings.view = ViewMode::Table;
  const auto draw = [&](Ui& ui) { library_view(ui, *app, palette_for(true).text_muted); };
  for (const char* code : {"en", "ar", "de"}) {
    SCOPED_TRACE(code);
    set_language(*language_by_code(code));
    h.frame(draw);
    h.frame(draw);
    // The header cell gives the column's left and right edges. Its id contains the translated
    // title, so it has to be looked up again for each language.
    const WidgetRecord column = h.record("sort-" + std::string(tr("Status")));
    const WidgetRecord badge = h.record(tr("Not available here"));
    const WidgetRecord notice = h.record(tr("Build blocked"));
    // The record is found by its full text even when drawn shortened, so the drawn text has to be
    // compared separately.
    EXPECT_EQ(notice.text, tr("Build blocked")) << "not cut";
    for (const WidgetRecord* item : {&badge, &notice}) {
      EXPECT_GE(item->rect.left, column.rect.left) << item->text;
      EXPECT_LE(item->rect.right, column.rect.right) << item->text;
    }
    if (std::string_view(code) != "ar") {  // Arabic widths depend on the faces the frame has
      EXPECT_GE(notice.rect.top, badge.rect.bottom) << "under the badge: the two do not fit side by side";
    }
  }
  set_language(kLanguages[0]);
}

}  // namespace
}  // namespace tolvane::ui
