// The details drawer and its actions menu in headless frames on a recording backend: what the
// panel, the carousel and the release section show for apps in each state, what their clicks
// change, and the request each menu item sends.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../model/app_test_fixture.h"
#include "headless_frame.h"
#include "model/profile_lookup.h"
#include "painted_glyphs.h"
#include "ui/details/details_actions.h"
#include "ui/details/details_drawer.h"
#include "ui/widgets/button_model.h"
#include "ui/widgets/text_format.h"

namespace tolvane::ui::testing {
namespace {

// Puts the "photo" app into a chosen state, draws the drawer and reads back what the frame
// recorded. SetUp fills the details and app_in builds a launcher whose row gives the wanted state;
// draw and click then pass both, with the slots, to details_drawer. Clicks change the LauncherApp
// or the list of opened addresses, so a test checks those at once but draws again before it reads
// new texts. The derived fixture draws the actions menu alone and compares the requests it sends.
// The interface language and the profile mode lie outside the app, so a test sets them before the
// frame that should show them.
class DetailsPageFrame : public AppTest {
 protected:
  // Assigns each field instead of appending, so a second call within a test brings back features
  // that an earlier case cleared. The slots are not touched and keep what a test put in them.
  void SetUp() override {
    AppTest::SetUp();
    details.id = "photo";
    details.category = "Photo editing";
    details.description = "Edit photos.\n\nKeep every layer.";
    details.badge_text = "Published builds only";
    details.features = {{"Layers", "Stack and blend."}, {"Masks", "Paint what shows."}};
    details.pictures = {{"canvas", "Canvas"}, {"sketch", "Sketch"}, {"export", "Export"}};
  }

  // Reaches the state through the row's data, since the state itself is not stored: no check
  // result for Checking, a found 2.0.0 with nothing installed for Available, the same release over
  // an installed 2.0.0 for UpToDate and over 1.0.0 for UpdateAvailable. It also opens the drawer
  // on the app through details_app.
  LauncherApp app_in(AppState state) {
    LauncherApp app = make_app();
    AppRow& row = *find_app_row(app.apps, "photo");
    row.install_state_known = true;
    if (state == AppState::ComingSoon) {
      row.check = native::CheckComingSoon{};
    } else if (state != AppState::Checking) {
      model::Release release = release_with("v2.0.0", {"photo-2.0.0-windows-x64.msi"});
      // Seconds since 1970 that fall on Nov 14, 2023, the date the release section is expected to
      // show.
      release.published_at = 1'700'000'000;
      row.check = native::CheckFound{release};
    }
    if (state == AppState::Checking) row.install_state_known = false;
    if (state == AppState::UpToDate) row.installed = installed_at("2.0.0");
    if (state == AppState::UpdateAvailable) row.installed = installed_at("1.0.0");
    // Stops a wrong setup from passing as a drawer result: the launcher's own rule must derive the
    // requested state from the row. It is an EXPECT because gtest's ASSERT macros return without a
    // value and cannot stand in a function that returns an app.
    EXPECT_EQ(app_state(row, app.platform_os, app.platform_arch, app.installs_supported), state);
    app.details_app = "photo";
    return app;
  }

  // Draws exactly one frame and looks the row up inside it, so changes a test made to the app or
  // the details since the last frame are picked up.
  void draw(LauncherApp& app) {
    frame.frame([&](Ui& ui) {
      details_drawer(ui, app, *find_app_row(app.apps, "photo"), details, palette_for(ui.dark()), slots);
    });
  }
  // Draws once before the click because the target's rectangle comes from the log of the last
  // frame; after a change of language or index the widget may have moved or carry another label.
  // The click then runs on the same drawing code.
  void click(LauncherApp& app, std::string_view id) {
    draw(app);
    frame.click(frame.record(id).rect, [&](Ui& ui) {
      details_drawer(ui, app, *find_app_row(app.apps, "photo"), details, palette_for(ui.dark()), slots);
    });
  }
  // Many ids in these tests are the drawn text itself, such as "Canvas · 1/3", so this also
  // answers whether a text is on the page, in the language of the last frame.
  bool shown(std::string_view id) const { return frame.log().find(id) != nullptr; }

  HeadlessFrame frame{{900.0f, 1600.0f}};
  model::ProfileDetails details;
  DrawerSlots slots;
};

// Gives the three pictures three load states, so each step of the carousel also shows a different
// content: the picture, the failure text and the loading text. The index counts from 0 and the
// caption from 1, so index 1 reads "2/3".
TEST_F(DetailsPageFrame, CarouselStepsWithArrowsAndThumbnailsAndOpensTheLightbox) {
  LauncherApp app = app_in(AppState::Available);
  app.pictures[{"photo", "canvas"}] = picture::Loaded{std::make_shared<const std::string>("not really a picture")};
  app.pictures[{"photo", "sketch"}] = picture::Failed{"HTTP 404"};
  app.pictures[{"photo", "export"}] = picture::Pending{};
  draw(app);
  EXPECT_EQ(frame.record("lead-picture").label, "Enlarge picture");
  EXPECT_TRUE(shown("Canvas · 1/3"));
  EXPECT_TRUE(frame.record("thumbnail-0").selected);
  EXPECT_FALSE(frame.record("thumbnail-1").selected);

  click(app, "shot-next");
  EXPECT_EQ(app.picture_index, 1u);
  draw(app);
  EXPECT_TRUE(shown("Sketch · 2/3"));
  EXPECT_TRUE(shown("lead-placeholder"));
  EXPECT_EQ(frame.record("lead-placeholder").text, "Pictures couldn't be loaded. Reopen this page to try again.");

  // From index 1 the first click gives 0 and the second steps below the start, which must land on
  // 2 and not underflow the unsigned index.
  click(app, "shot-prev");
  click(app, "shot-prev");
  EXPECT_EQ(app.picture_index, 2u);  // wrapped to the last
  draw(app);
  EXPECT_EQ(frame.record("lead-placeholder").text, "Loading pictures…");

  // A thumbnail only selects its picture; opening the lightbox is left to the large one, clicked
  // next.
  click(app, "thumbnail-0");
  EXPECT_EQ(app.picture_index, 0u);
  EXPECT_FALSE(app.lightbox_open);
  click(app, "lead-picture");
  EXPECT_TRUE(app.lightbox_open);
}

TEST_F(DetailsPageFrame, APictureShowsItsPlaceholderUntilTheWorkerHasDecodedIt) {
  LauncherApp app = app_in(AppState::Available);
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='9'><rect width='16' height='9' fill='#08f'/></svg>";
  app.pictures[{"photo", "canvas"}] = picture::Loaded{std::make_shared<const std::string>(svg)};
  draw(app);
  // The frame that first asks does not wait for the picture.
  EXPECT_EQ(frame.record("lead-placeholder").text, "Loading pictures…");
  // Lets the pending decoding finish, so that the next frame can draw the picture without the test
  // depending on timing.
  frame.gui().images().settle();
  draw(app);
  EXPECT_FALSE(shown("lead-placeholder")) << "the decoded picture is drawn in the placeholder's place";

  // One that cannot be decoded ends with the failure's placeholder, not an empty box.
  app.pictures[{"photo", "canvas"}] = picture::Loaded{std::make_shared<const std::string>("not really a picture")};
  // The decoded picture is kept under a name made of the app's and the picture's ids, which stays
  // the same when the bytes change. Dropping it makes the next frame ask for the new bytes instead
  // of drawing the old result.
  frame.gui().images().forget("bytes://screenshots/photo/canvas.jpg");
  draw(app);
  frame.gui().images().settle();
  draw(app);
  EXPECT_EQ(frame.record("lead-placeholder").text, "Pictures couldn't be loaded. Reopen this page to try again.");
}

TEST_F(DetailsPageFrame, AnIndexBeyondTheListShowsTheLastPictureEverywhere) {
  LauncherApp app = app_in(AppState::Available);
  app.picture_index = 9;
  draw(app);
  EXPECT_TRUE(shown("Export · 3/3"));
  EXPECT_TRUE(frame.record("thumbnail-2").selected);
  // The step starts from the picture shown, not from the stored 9: index 2 wraps to 0, whereas
  // stepping from 9 would give 10 % 3 = 1.
  click(app, "shot-next");
  EXPECT_EQ(app.picture_index, 0u);
}

TEST_F(DetailsPageFrame, OnePictureHasNoArrowsNoThumbnailsAndNoCounter) {
  details.pictures.resize(1);
  LauncherApp app = app_in(AppState::Available);
  draw(app);
  EXPECT_TRUE(shown("Canvas"));
  EXPECT_FALSE(shown("shot-prev"));
  EXPECT_FALSE(shown("thumbnail-0"));
  // With no picture at all the whole carousel goes, while the numbered section after it must still
  // be drawn.
  details.pictures.clear();
  draw(app);
  EXPECT_FALSE(shown("lead-picture"));
  EXPECT_TRUE(shown("01"));  // the features still follow
}

TEST_F(DetailsPageFrame, CloseButtonClearsTheDrawersApp) {
  LauncherApp app = app_in(AppState::Available);
  click(app, "Close (Esc)");
  // app_in set details_app to "photo", so the empty value is the effect of the click.
  EXPECT_EQ(app.details_app, std::nullopt);
}

TEST_F(DetailsPageFrame, LightboxCloseButtonOnlySetsItsFlag) {
  bool close = false;
  const auto draw_button = [&](Ui& ui) { lightbox_close_button(ui, close); };
  frame.frame(draw_button);
  frame.click(frame.record("Close (Esc)").rect, draw_button);
  EXPECT_TRUE(close);
  // A frame without a click. A button that assigned its click result to the flag would put false
  // here; the caller has to clear the flag itself.
  frame.frame(draw_button);
  EXPECT_TRUE(close);  // never cleared here
}

TEST_F(DetailsPageFrame, ReleaseSectionAndLinksOfTheFeedMode) {
  use_feed_mode();
  struct Case {
    AppState state;
    std::vector<const char*> shown;
    std::vector<const char*> absent;
  };
  // Checking and ComingSoon share their expectation because neither row holds a release. For
  // UpToDate the line joins version 2.0.0 with the date of 1'700'000'000.
  const Case cases[] = {
      {AppState::Checking, {"No release published yet"}, {"Version"}},
      {AppState::ComingSoon, {"No release published yet"}, {"Version"}},
      {AppState::Available,
       {"Version", "Released", "Nov 14, 2023", "Download", "Platforms", "Published builds only"},
       {"No release published yet"}},
      {AppState::UpToDate, {"Version", "Version 2.0.0 · Nov 14, 2023"}, {"No release published yet"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    LauncherApp app = app_in(c.state);
    draw(app);
    for (const char* id : c.shown) EXPECT_TRUE(shown(id)) << "missing " << id;
    for (const char* id : c.absent) EXPECT_FALSE(shown(id)) << id;
    EXPECT_TRUE(shown("Website ↗"));
    EXPECT_FALSE(shown("Product page"));
  }
  LauncherApp app = app_in(AppState::Available);
  click(app, "GitHub ↗");
  ASSERT_EQ(frame.opened_urls.size(), 1u);
  // The expected address is built from the active profile by the model's own function, so the test
  // checks which page is opened and not how its address is spelled.
  EXPECT_EQ(frame.opened_urls[0],
            model::repository_page_url(*model::active_profile(),
                                       *model::find_profile_app(*model::active_profile(), "photo")));
}

// The three link buttons keep their arrow at their text's end: at its right in English, at its
// left in Arabic, where the text reads right to left.
TEST_F(DetailsPageFrame, TheLinkButtonsEndWithTheirArrow) {
  use_feed_mode();
  LauncherApp app = app_in(AppState::Available);
  for (const bool arabic : {false, true}) {
    set_language(arabic ? *language_by_code("ar") : kLanguages[0]);
    // The checks below read the second frame after the switch, not the one that first draws in the
    // new language.
    draw(app);
    draw(app);
    for (const char* text : {"Website", "GitHub", "Releases"}) {
      SCOPED_TRACE(std::string(arabic ? "ar " : "en ") + text);
      const WidgetRecord button = frame.record(link_label(tr(text)));
      const std::vector<PaintedImage> images = painted_images_in(button.rect);
      // Two images are the least that gives the label a first and a last glyph; with one, front
      // and back would be the same and the side of the arrow would prove nothing.
      ASSERT_GE(images.size(), 2u);
      // The images run from left to right, so the end of a right-to-left text is the first of
      // them.
      const PaintedImage& end = arabic ? images.front() : images.back();
      EXPECT_TRUE(shows(frame, end, "\u2197", button_label_format().font)) << "the arrow at the text's end";
    }
  }
  set_language(kLanguages[0]);
}

TEST_F(DetailsPageFrame, CatalogModeShowsTheProductPageAndHandsTheActionsSlotTheState) {
  std::vector<AppState> seen;
  // Records the state on each call, so seen.back() belongs to the latest frame. The vector is
  // captured by reference and has to outlive the drawing that uses the slot.
  slots.card_actions = [&](Ui&, const AppRow&, AppState& state, float width) {
    seen.push_back(state);
    EXPECT_GT(width, 0.0f);
  };
  LauncherApp app = app_in(AppState::UpToDate);
  draw(app);
  EXPECT_FALSE(shown("Website ↗"));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), AppState::UpToDate);
  click(app, "Product page");
  EXPECT_EQ(frame.opened_urls, std::vector<std::string>{"https://kesmark.com/products/photo/"});
  set_language(*language_by_code("ar"));
  // The label is already Arabic here because click draws a frame before it looks for the button.
  // The page opened follows the language too, with "ar" in its path.
  click(app, "صفحة المنتج");
  EXPECT_EQ(frame.opened_urls.back(), "https://kesmark.com/ar/products/photo/");
}

TEST_F(DetailsPageFrame, UntranslatedCatalogTextsEndWithTheirFullStopInArabic) {
  LauncherApp app = app_in(AppState::Available);
  AppRow& row = *find_app_row(app.apps, "photo");
  // Writes into the release the row already holds. This relies on the Available state, for which
  // app_in stores a CheckFound; with another result std::get would throw.
  std::get<native::CheckFound>(*row.check).release.notes = "Faster layers.";
  const bidi::FontId body = frame.gui().style().font(TextStyle::Body);
  for (const bool arabic : {false, true}) {
    set_language(arabic ? *language_by_code("ar") : kLanguages[0]);
    draw(app);
    draw(app);
    // Each text is paired with the font it is drawn in, because the last glyph is compared with a
    // full stop painted in that font. The feature text has a size of its own, 13.5, and would not
    // match the body font.
    const std::pair<const char*, bidi::FontId> texts[] = {
        {"Edit photos.", body},
        {"Keep every layer.", body},
        {"Stack and blend.", {13.5f, std::string(kProportionalFamily)}},
        {"Faster layers.", body}};
    for (const auto& [text, font] : texts) {
      SCOPED_TRACE(std::string(arabic ? "ar: " : "en: ") + text);
      const WidgetRecord label = frame.record(text);
      const std::vector<PaintedImage> images = painted_images_in(label.rect);
      ASSERT_GE(images.size(), 2u);
      // English keeps its own direction on the interface's side: the full stop stays rightmost.
      EXPECT_TRUE(shows(frame, images.back(), ".", font)) << "the full stop ends the sentence";
    }
  }
  set_language(kLanguages[0]);
}

// The features section is there only for an app that has features; the sections are numbered
// as they are shown (the feature cards have numbers of their own).
TEST_F(DetailsPageFrame, AnAppWithoutFeaturesHasNoFeaturesSection) {
  // In feed mode "Latest release" is 02 after the features and moves up to 01 without them;
  // catalog mode has no such section. The third case does not list "02" as absent because the
  // feature cards' own numbers could read the same.
  const struct {
    bool feed_mode;
    bool features;
    std::vector<const char*> shown;
    std::vector<const char*> absent;
  } cases[] = {
      {true, true, {"01", "Features", "02", "Latest release", "Layers"}, {}},
      {true, false, {"01", "Latest release"}, {"Features", "02"}},
      {false, true, {"01", "Features", "Masks"}, {}},
      {false, false, {}, {"01", "Features", "02"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.feed_mode ? "feed mode" : "catalog mode") + (c.features ? ", features" : ", none"));
    SetUp();  // the fixture's profile and details afresh
    // Has to follow SetUp, which would otherwise put the fixture's profile back and undo the feed
    // mode.
    if (c.feed_mode) use_feed_mode();
    if (!c.features) details.features.clear();
    LauncherApp app = app_in(AppState::Available);
    draw(app);
    for (const char* id : c.shown) EXPECT_TRUE(shown(id)) << "missing " << id;
    for (const char* id : c.absent) EXPECT_FALSE(shown(id)) << id;
  }
}

TEST_F(DetailsPageFrame, BuildNoticeShowsTheNoticesInTheLanguage) {
  LauncherApp app = app_in(AppState::Available);
  find_app_row(app.apps, "photo")->channel_builds = ChannelBuildState{{{"Needs 8 GB", "يحتاج 8 جيجابايت"}}, 0};
  int notices = 0;
  slots.build_notice = [&](Ui&, const AppRow&) { ++notices; };
  draw(app);
  // One frame was drawn, so one call is expected. The slot only counts and draws nothing, so the
  // notice text found next comes from the drawer itself.
  EXPECT_EQ(notices, 1);
  EXPECT_NE(frame.log().find_label("Needs 8 GB"), nullptr);
}

// Draws the menu without the drawer and hands it the state directly, so a case can ask for the
// menu of a state other than the one its row is in.
class DetailsActionsFrame : public DetailsPageFrame {
 protected:
  // Draws the menu until an item is chosen by a click on the item with this label.
  void choose(LauncherApp& app, std::string_view label, AppState state, bool links = false) {
    const auto menu = [&](Ui& ui) { details_actions(ui, app, *find_app_row(app.apps, "photo"), state, links); };
    frame.frame(menu);
    const WidgetRecord* item = nullptr;
    for (const WidgetRecord& record : frame.log().records()) {
      // Matches by visible text and keeps the last record that has it. If none does, the ASSERT
      // below leaves only this helper, and the calling test goes on with its own checks.
      if (record.text == label) item = &record;
    }
    ASSERT_NE(item, nullptr) << label;
    frame.click(item->rect, menu);
  }
};

TEST_F(DetailsActionsFrame, EveryItemSendsItsRequestToTheBackend) {
  LauncherApp app = app_in(AppState::UpToDate);
  find_app_row(app.apps, "photo")->installer_kept = true;
  struct Case {
    const char* label;
    AppState state;
    std::vector<std::string> requests;
  };
  // "Download again" must cancel before it installs, and the comparison checks that order. The
  // items with an empty list act inside the launcher, so they are checked through the dialog and
  // the settings after the loop.
  const Case cases[] = {
      {"Open", AppState::UpToDate, {"Launch:photo"}},
      {"Show in Explorer", AppState::UpToDate, {"Reveal:photo"}},
      {"Reinstall", AppState::UpToDate, {"Install:photo"}},
      {"Download again", AppState::UpdateAvailable, {"Cancel:photo", "Install:photo"}},
      {"Uninstall…", AppState::UpToDate, {}},
      {"Release notes", AppState::UpToDate, {}},
      {"Hide App", AppState::UpToDate, {}},
  };
  // One app serves all cases and keeps their effects. "Release notes" comes after "Uninstall…", so
  // its dialog is the one left at the end, and "Hide App" comes last.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    choose(app, c.label, c.state);
    EXPECT_EQ(sent(), c.requests);
  }
  EXPECT_EQ(app.dialog, Dialog{dialog::ReleaseNotes{"photo"}});
  EXPECT_TRUE(app.settings.hidden.contains("photo"));
  // The same item has changed its label because the app is now hidden; choose would fail if the
  // menu still said "Hide App".
  choose(app, "Unhide App", AppState::UpToDate);
  EXPECT_FALSE(app.settings.hidden.contains("photo"));
}

TEST_F(DetailsActionsFrame, ADisabledReinstallSendsNothingAndLinksOpenTheirPage) {
  LauncherApp app = app_in(AppState::UpToDate);
  find_app_row(app.apps, "photo")->channel_builds = ChannelBuildState{{}, 1};
  // choose fails when the item is missing, so the disabled entry is still drawn, and it is the
  // click on it that sends nothing.
  choose(app, "Reinstall", AppState::UpToDate);
  EXPECT_TRUE(sent().empty());
  choose(app, "Product page", AppState::UpToDate, true);
  EXPECT_EQ(frame.opened_urls, std::vector<std::string>{"https://kesmark.com/products/photo/"});
}

}  // namespace
}  // namespace tolvane::ui::testing
