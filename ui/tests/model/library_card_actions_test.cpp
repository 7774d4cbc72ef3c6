// The action area as data: which control each row state gets, its text by width, the glyphs, the
// request a click sends (with the blocked re-check), the download options and the build notice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library_rows.h"
#include "testsupport/recording_backend.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/views/library/card_actions_model.h"

namespace tolvane::ui {
namespace {

using native::ProgressStage;
using testing::LibraryTest;
using testing::RowOf;

// Tests how a library row becomes the action area of its card. Most tests describe a row with
// RowOf, have the fixture derive its state and plan the area for a width, then compare the
// control, texts, glyphs and request in that plan. One test goes on to send requests and reads
// back what reached the backend. Others cover the download options, the build notice and the guard
// that holds back destructive glyphs. The app's platform and install settings feed into the plan,
// so a test changes them before it plans.
constexpr float kSpacing = 8.0f;

class CardActions : public LibraryTest {
 protected:
  // The state is worked out anew on each call from the app's current platform and install support.
  // The row is passed in directly and need not be stored in the library; only run_card_request's
  // test has to store it as well.
  CardActionPlan plan(const AppRow& r, float width = 300.0f) {
    const AppState state = app_state(r, app->platform_os, app->platform_arch, app->installs_supported);
    return plan_card_actions(*app, r, state, width, kSpacing);
  }
  // Keeps the plan's order, so a comparison also checks which glyph comes first.
  std::vector<GlyphKind> glyphs(const CardActionPlan& p) {
    std::vector<GlyphKind> kinds;
    for (const CardGlyph& g : p.glyphs) kinds.push_back(g.glyph);
    return kinds;
  }
};

TEST_F(CardActions, EveryStateGetsItsControl) {
  use_library(3);
  const auto& a = app_at(0);
  struct Case {
    const char* name;
    AppRow row;
    CardControl control;
    std::string text;
    CardRequest request;
  };
  // Some rows combine conditions to show which one wins. A block beats a kept download, and any
  // non-zero block value counts, 1 as well as 7. An installed app can still be opened when its
  // newer build is blocked. A kept installer changes the wording to a retry, but the request stays
  // Install.
  const std::vector<Case> cases = {
      {"not scanned", RowOf(a).unscanned().found("1.0.0"), CardControl::StateLabel, "Checking…", CardRequest::None},
      {"not checked", RowOf(a), CardControl::StateLabel, "Checking…", CardRequest::None},
      {"available", RowOf(a).found("1.0.0"), CardControl::Button, "Install", CardRequest::Install},
      {"available, installer kept", RowOf(a).found("1.0.0").kept(), CardControl::Button, "Retry install",
       CardRequest::Install},
      {"up to date", RowOf(a).found("1.0.0").at("1.0.0"), CardControl::Button, "Open", CardRequest::Launch},
      {"installed, no release", RowOf(a).at("1.0.0"), CardControl::Button, "Open", CardRequest::Launch},
      {"update", RowOf(a).found("1.2.0").at("1.0.0"), CardControl::Button, "Update to 1.2.0", CardRequest::Install},
      {"update, installer kept", RowOf(a).found("1.2.0").at("1.0.0").kept(), CardControl::Button,
       "Retry update to 1.2.0", CardRequest::Install},
      // No build for this computer: the status line says "Not available here".
      {"not available here", RowOf(a).offline("no build for this computer"), CardControl::StateLabel, "Not available",
       CardRequest::None},
      // A download index that could not be read or trusted: the status line says why; the button
      // checks again.
      {"index unreachable", RowOf(a).faulted(native::CheckFault::Offline), CardControl::Button, "Check for updates",
       CardRequest::CheckAgain},
      {"index not found", RowOf(a).faulted(native::CheckFault::NotFound), CardControl::Button, "Check for updates",
       CardRequest::CheckAgain},
      {"index signature not valid", RowOf(a).faulted(native::CheckFault::SignatureInvalid), CardControl::Button,
       "Check for updates", CardRequest::CheckAgain},
      {"index expired", RowOf(a).faulted(native::CheckFault::Expired), CardControl::Button, "Check for updates",
       CardRequest::CheckAgain},
      {"no download here", RowOf(a).found("1.0.0", 1, std::vector<std::string>{"app01-1.0.0-linux-x64.AppImage"}),
       CardControl::StateLabel, "Not available", CardRequest::None},
      {"coming soon", RowOf(a).coming_soon(), CardControl::StateLabel, "Coming soon", CardRequest::None},
      {"blocked, not installed", RowOf(a).found("1.0.0").blocked(1), CardControl::StateLabel, "Build blocked",
       CardRequest::None},
      {"blocked with 7, not installed", RowOf(a).found("1.0.0").blocked(7), CardControl::StateLabel, "Build blocked",
       CardRequest::None},
      {"blocked, installed", RowOf(a).found("1.2.0").at("1.0.0").blocked(1), CardControl::Button, "Open",
       CardRequest::Launch},
      {"kept download", RowOf(a).found("1.0.0").partial(12u << 20, 30u << 20), CardControl::Button,
       "Resume download · 40%", CardRequest::Install},
      {"kept download, build blocked", RowOf(a).found("1.0.0").partial(12u << 20, 30u << 20).blocked(1),
       CardControl::StateLabel, "Build blocked", CardRequest::None},
  };
  for (const Case& c : cases) {
    // 320 is wide enough for the longest texts, such as "Resume download · 40%" from 12 of 30 MB;
    // narrower areas shorten them, as the width tests below show.
    const CardActionPlan p = plan(c.row, 320);
    EXPECT_EQ(p.control, c.control) << c.name;
    EXPECT_EQ(p.text, c.text) << c.name;
    EXPECT_EQ(p.request, c.request) << c.name;
    EXPECT_TRUE(p.menu) << c.name << ": every case without a job has the menu";
  }
}

// The same texts stand on every card: a screen reader hears each control with its app's name,
// whatever width cut the text shown, and in the interface's language.
TEST_F(CardActions, EveryControlNamesItsApp) {
  use_library(1);
  const auto& a = app_at(0);
  const std::string n = a.name;
  struct Case {
    const char* name;
    AppRow row;
    float width;
    std::string label;
    std::vector<std::string> glyphs;
  };
  // The same available row is planned at 320 and at 100 and must give the same label both times.
  // Controls that only show a state put the name in front, as in "name: Coming soon", while
  // buttons work it into the sentence.
  const std::vector<Case> cases = {
      {"available", RowOf(a).found("1.0.0"), 320, "Install " + n, {}},
      {"available, narrow", RowOf(a).found("1.0.0"), 100, "Install " + n, {}},
      {"installer kept", RowOf(a).found("1.0.0").kept(), 320, "Retry install of " + n, {}},
      {"up to date", RowOf(a).found("1.0.0").at("1.0.0"), 320, "Open " + n, {}},
      {"update", RowOf(a).found("1.2.0").at("1.0.0"), 320, "Update " + n + " to 1.2.0", {}},
      {"update, installer kept",
       RowOf(a).found("1.2.0").at("1.0.0").kept(),
       320,
       "Retry update of " + n + " to 1.2.0",
       {}},
      {"index unreachable", RowOf(a).faulted(native::CheckFault::Offline), 320, "Check " + n + " for updates", {}},
      {"coming soon", RowOf(a).coming_soon(), 320, n + ": Coming soon", {}},
      {"blocked", RowOf(a).found("1.0.0").blocked(1), 320, n + ": Build blocked", {}},
      {"kept download",
       RowOf(a).found("1.0.0").partial(12u << 20, 30u << 20),
       320,
       "Resume download of " + n,
       {"Discard download of " + n}},
      {"downloading",
       RowOf(a).downloading(12, 30),
       400,
       n + ": Downloading 12 MB of 30 MB · 40%",
       {"Pause download of " + n, "Cancel download of " + n}},
      {"waiting",
       RowOf(a).job(ProgressStage::WaitingForOtherApp),
       400,
       n + ": Waiting for another app…",
       {"Cancel installing " + n}},
  };
  for (const Case& c : cases) {
    const CardActionPlan p = plan(c.row, c.width);
    EXPECT_EQ(p.label, c.label) << c.name;
    std::vector<std::string> glyph_labels;
    for (const CardGlyph& g : p.glyphs) glyph_labels.push_back(g.label);
    EXPECT_EQ(glyph_labels, c.glyphs) << c.name;
  }

  // The language is global to the program, so plans made from here on use it. The app's name
  // itself stays untranslated, and its place in the sentence depends on the language: German puts
  // the verb after it.
  set_language(*language_by_code("ar"));
  EXPECT_EQ(plan(RowOf(a).found("1.0.0")).label, "تثبيت " + n);
  EXPECT_EQ(plan(RowOf(a).coming_soon()).label, n + ": " + std::string(tr("Coming soon")));
  set_language(*language_by_code("de"));
  EXPECT_EQ(plan(RowOf(a).downloading(12, 30), 400).glyphs[0].label, "Download von " + n + " pausieren");
  // Puts the first language back, because later tests in the same process compare English texts.
  set_language(kLanguages[0]);
}

TEST_F(CardActions, WidthsFollowTheArea) {
  use_library(1);
  const AppRow available = RowOf(app_at(0)).found("1.0.0");
  // A button leaves room for the menu, 34 wide, and one spacing: 204 - 34 - 8 = 162. At 100 that
  // would leave 58, so the floor of 120 applies, although it is wider than the area.
  EXPECT_EQ(plan(available, 204).width, 204 - 34 - kSpacing);
  EXPECT_EQ(plan(available, 100).width, 120) << "main width floor";
  const AppRow downloading = RowOf(app_at(0)).found("1.0.0").downloading(12, 30);
  // The bar makes room for two glyphs with their spacing and 4 more: 204 - 2 * 42 - 4 = 116. At
  // 150 only 62 would be left, so it is held at 100.
  EXPECT_EQ(plan(downloading, 204).width, 204 - 2 * (kSpacing + 34) - 4);
  EXPECT_EQ(plan(downloading, 150).width, 100) << "bar width floor";
  const AppRow kept = RowOf(app_at(0)).found("1.0.0").partial(5, 10);
  // A kept download has room taken by one glyph and the menu: 204 - 2 * 42 = 120. At 100 only 16
  // would be left, so the floor of 90 applies.
  EXPECT_EQ(plan(kept, 204).width, 204 - 2 * (kSpacing + 34));
  EXPECT_EQ(plan(kept, 100).width, 90) << "resume width floor";
}

TEST_F(CardActions, ProgressTextsByStageAndWidth) {
  use_library(1);
  const auto& a = app_at(0);
  struct Case {
    const char* name;
    AppRow row;
    float width;
    std::string text;
    std::optional<float> fraction;
    std::vector<GlyphKind> glyphs;
  };
  const std::vector<GlyphKind> pause_cross{GlyphKind::Pause, GlyphKind::Cross};
  // The width is that of the whole area, and the text shrinks with it: first the word
  // "Downloading" goes, then the amount done. Without a total there is no percentage and no
  // fraction. Reconnecting keeps its fraction, 3 of 6 MB being 0.5. Pause and cancel are offered
  // while downloading or reconnecting, cancel alone while waiting, and nothing once verifying,
  // installing or removing.
  const std::vector<Case> cases = {
      {"table row: bar 132", RowOf(a).downloading(12, 30), 204, "40% of 30 MB", 0.4f, pause_cross},
      {"bar 180", RowOf(a).downloading(12, 30), 252, "12 MB of 30 MB · 40%", 0.4f, pause_cross},
      {"wide card", RowOf(a).downloading(12, 30), 400, "Downloading 12 MB of 30 MB · 40%", 0.4f, pause_cross},
      {"no total, narrow", RowOf(a).job(ProgressStage::Downloading, 12u << 20), 204, "12 MB", std::nullopt,
       pause_cross},
      {"no total, wide", RowOf(a).job(ProgressStage::Downloading, 12u << 20), 400, "Downloading 12 MB", std::nullopt,
       pause_cross},
      {"reconnecting, narrow", RowOf(a).job(ProgressStage::Reconnecting, 3u << 20, 6u << 20), 204, "Reconnecting…",
       0.5f, pause_cross},
      {"reconnecting, wide", RowOf(a).job(ProgressStage::Reconnecting, 3u << 20, 6u << 20), 400,
       "Reconnecting… 3 MB of 6 MB", 0.5f, pause_cross},
      {"verifying", RowOf(a).job(ProgressStage::Verifying), 400, "Verifying checksum…", std::nullopt, {}},
      {"waiting",
       RowOf(a).job(ProgressStage::WaitingForOtherApp),
       400,
       "Waiting for another app…",
       std::nullopt,
       {GlyphKind::Cross}},
      {"installing", RowOf(a).job(ProgressStage::Installing), 400, "Installing…", std::nullopt, {}},
      {"removing", RowOf(a).job(ProgressStage::Removing), 400, "Removing…", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    const CardActionPlan p = plan(c.row, c.width);
    EXPECT_EQ(p.control, CardControl::ProgressBar) << c.name;
    EXPECT_EQ(p.text, c.text) << c.name;
    EXPECT_EQ(p.fraction, c.fraction) << c.name;
    EXPECT_EQ(glyphs(p), c.glyphs) << c.name;
    EXPECT_FALSE(p.menu) << c.name << ": no menu while a job runs";
  }
  // The cross sends Cancel in both cases, but its hover text follows the stage: a waiting job says
  // "Cancel", a running download "Cancel download".
  const CardActionPlan waiting = plan(RowOf(a).job(ProgressStage::WaitingForOtherApp), 400);
  EXPECT_EQ(waiting.glyphs[0].hover_text, "Cancel");
  EXPECT_EQ(waiting.glyphs[0].request, CardRequest::Cancel);
  const CardActionPlan running = plan(RowOf(a).downloading(1, 2), 400);
  EXPECT_EQ(running.glyphs[0].request, CardRequest::Pause);
  EXPECT_EQ(running.glyphs[1].hover_text, "Cancel download");
}

TEST_F(CardActions, ResumeTextsAndHover) {
  use_library(1);
  const auto& a = app_at(0);
  // resume width = width - 84 with a spacing of 8.
  EXPECT_EQ(plan(RowOf(a).found("1.0.0").partial(12u << 20, 30u << 20), 204).text, "Resume");
  // The button is 280 - 84 = 196 wide here, enough for the percentage but not for the word
  // "download", which appears at 320 - 84 = 236.
  EXPECT_EQ(plan(RowOf(a).found("1.0.0").partial(12u << 20, 30u << 20), 280).text, "Resume · 40%");
  // Without a total there is no percentage to show, so the text stays at "Resume" at the same
  // width that showed 40% above.
  EXPECT_EQ(plan(RowOf(a).found("1.0.0").partial(12u << 20, 0), 280).text, "Resume");
  const CardActionPlan wide = plan(RowOf(a).found("1.0.0").partial(12u << 20, 30u << 20), 320);
  EXPECT_EQ(wide.text, "Resume download · 40%");
  EXPECT_EQ(wide.hover_text, "12 MB of 30 MB downloaded");
  // Stops the test here if the glyph is absent, since the next lines index into the list.
  ASSERT_EQ(wide.glyphs.size(), 1u);
  EXPECT_EQ(wide.glyphs[0].hover_text, "Discard download");
  // Discarding a kept download has no request of its own: it goes out as the same Cancel that
  // stops a running one.
  EXPECT_EQ(wide.glyphs[0].request, CardRequest::Cancel);
  EXPECT_EQ(plan(RowOf(a).found("1.0.0").partial(12u << 20, 0), 320).hover_text, "12 MB downloaded");
  const CardActionPlan retry = plan(RowOf(a).found("1.0.0").kept());
  EXPECT_EQ(retry.hover_text, "The download is still here. It's checked again, then installed.");
}

TEST_F(CardActions, DownloadOnlyMode) {
  use_library(1);
  // Must be set before planning, because the fixture reads it for each state. Without installs the
  // button carries the file's address and asks for it to be opened.
  app->installs_supported = false;
  const auto& a = app_at(0);
  const CardActionPlan download = plan(RowOf(a).found("1.0.0").partial(1, 2));
  EXPECT_EQ(download.text, "Download for Windows") << "a kept download is not resumed without installs";
  EXPECT_EQ(download.request, CardRequest::OpenAddress);
  EXPECT_EQ(download.address, "https://example.test/app01-1.0.0-windows-x64.msi");
  EXPECT_EQ(plan(RowOf(a).coming_soon()).text, "Coming soon");
  // The file is for the right system but its name starts with another app's, so it does not count
  // as a download for this one.
  EXPECT_EQ(plan(RowOf(a).found("1.0.0", 1, std::vector<std::string>{"other-1.0.0-windows-x64.msi"})).text,
            "Not available");
  // Only the system changes, and the same app now looks for Linux files. With 255 below, no file
  // matches and the card has nothing to offer.
  app->platform_os = 2;
  EXPECT_EQ(plan(RowOf(a).found("1.0.0", 1, std::vector<std::string>{"app01-1.0.0-linux-x86_64.deb"})).text,
            "Download for Linux");
  app->platform_os = 255;
  EXPECT_EQ(plan(RowOf(a).found("1.0.0")).text, "Not available");
}

TEST_F(CardActions, CatalogRules) {
  use_library(2, true);
  const auto& a = app_at(0);
  // A product no catalog lists is served as usual; an app without a build here is coming soon.
  EXPECT_EQ(plan(RowOf(a).found("1.0.0")).text, "Install");
  // In EveryStateGetsItsControl a release with only a Linux file reads "Not available"; with this
  // library it reads "Coming soon". The block in the next check still wins over that.
  EXPECT_EQ(plan(RowOf(a).found("1.0.0", 1, std::vector<std::string>{"app01-1.0.0-linux-x64.deb"})).text,
            "Coming soon");
  EXPECT_EQ(plan(RowOf(a).found("1.0.0", 1, std::vector<std::string>{"app01-1.0.0-linux-x64.deb"}).blocked(1)).text,
            "Build blocked");
}

TEST_F(CardActions, ClicksSendTheirRequestsAndInstallRechecksTheBlock) {
  use_library(2);
  const AppRow drawn = RowOf(app_at(0)).found("1.0.0");
  set(0, drawn);
  // The plan is made while the build is still allowed, so it goes on saying Install after the
  // block below, like a frame already on screen.
  const CardActionPlan p = plan(drawn);
  // A request for the backend returns nothing; only OpenAddress hands an address back to the
  // caller.
  EXPECT_EQ(run_card_request(*app, drawn, p, CardRequest::Install), std::nullopt);
  // The request to send is the last argument, not the plan's own: this plan says Install, yet
  // Launch, Pause and Cancel go out as asked.
  run_card_request(*app, drawn, p, CardRequest::Launch);
  run_card_request(*app, drawn, p, CardRequest::Pause);
  run_card_request(*app, drawn, p, CardRequest::Cancel);
  // Reading the requests also clears them, which is why the checks further down can expect an
  // empty list after these four.
  EXPECT_EQ(sent(), (std::vector<std::string>{"Install:app01", "Launch:app01", "Pause:app01", "Cancel:app01"}));
  // The channel blocked the build after the frame's copy was taken: nothing leaves.
  row(0).channel_builds = ChannelBuildState{{}, 2};
  // The row and plan passed in are still the unblocked copies, so the install can only be stopped
  // by looking at the library's current row.
  run_card_request(*app, drawn, p, CardRequest::Install);
  EXPECT_TRUE(sent().empty());
  // A plan with nothing but an address is enough here. The address comes back to the caller and no
  // request reaches the backend.
  CardActionPlan open;
  open.address = "https://example.test/file.msi";
  EXPECT_EQ(run_card_request(*app, drawn, open, CardRequest::OpenAddress), "https://example.test/file.msi");
  EXPECT_TRUE(sent().empty());
}

TEST_F(CardActions, DownloadOptionsOneKindEach) {
  use_library(1);
  const model::Release release =
      testing::release_with("2.0.0", {"app01-2.0.0-windows-x64-portable.zip", "app01-2.0.0-windows-x64.msi",
                                      "app01-2.0.0-windows-arm64.msi", "app01-2.0.0-linux-x86_64.deb"});
  model::Release sized = release;
  // The sizes go by position in the list, the zip first and the .msi second. 5 << 30 is
  // 5,368,709,120 and does not fit in 32 bits, hence the 64-bit type.
  sized.assets[0].size = 3u << 20;
  sized.assets[1].size = std::uint64_t{5} << 30;
  // The options act as a cursor: each call to next_download_option moves them on, until it returns
  // nothing.
  DownloadOptions options = download_options(sized, app_at(0), 0, 0);
  std::vector<DownloadOption> all;
  while (auto next = next_download_option(options)) all.push_back(*next);
  // Of the four files, the arm64 and Linux ones drop out. The installer comes before the portable
  // zip although the release lists them the other way round.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].text, "Installer (.msi) · 5.0 GB");
  EXPECT_EQ(all[0].url, "https://example.test/app01-2.0.0-windows-x64.msi");
  EXPECT_EQ(all[1].text, "Portable (.zip) · 3 MB");
  EXPECT_EQ(next_download_option(options), std::nullopt);
  DownloadOptions linux_options = download_options(sized, app_at(0), 2, 0);
  // This check takes the only Linux option from the cursor, so the next call must find none.
  ASSERT_TRUE(next_download_option(linux_options));
  EXPECT_EQ(next_download_option(linux_options), std::nullopt);
}

TEST_F(CardActions, BuildNotice) {
  use_library(1);
  const auto& a = app_at(0);
  EXPECT_EQ(build_notice_plan(RowOf(a).found("1.0.0"), false), std::nullopt) << "no channel report";
  // A channel report alone is not enough: with a block value of 0 and no notices there is nothing
  // to show.
  EXPECT_EQ(build_notice_plan(RowOf(a).found("1.0.0").blocked(0), false), std::nullopt) << "nothing to say";
  EXPECT_EQ(build_notice_plan(RowOf(a).found("1.0.0", 1, std::vector<std::string>{}).blocked(1), false), std::nullopt)
      << "a release without assets";
  // A notice without a block gives a warning. The last argument picks the language of its text:
  // true takes the second of the pair, the Arabic one.
  const auto warning = build_notice_plan(RowOf(a).found("1.0.0").blocked(0, {{"Needs 8 GB", "يحتاج"}}), true);
  ASSERT_TRUE(warning);
  EXPECT_FALSE(warning->blocked);
  EXPECT_EQ(warning->text, "Build warning");
  EXPECT_EQ(warning->notices, std::vector<std::string>{"يحتاج"});
  // The opposite case: a block is shown even when the channel sent no text with it.
  const auto blocked = build_notice_plan(RowOf(a).found("1.0.0").blocked(1), false);
  ASSERT_TRUE(blocked);
  EXPECT_TRUE(blocked->blocked);
  EXPECT_EQ(blocked->text, "Build blocked");
  EXPECT_TRUE(blocked->notices.empty());
}

// Frames of one action area: the plan it shows and where the pointer is; whether the destructive
// glyphs take a pointer click in that frame.
TEST_F(CardActions, DestructiveGlyphsWaitForThePointerToMoveAfterAppearingUnderIt) {
  use_library(1);
  const CardActionPlan downloading = plan(RowOf(app_at(0)).found("1.0.0").downloading(12, 30));
  const CardActionPlan paused = plan(RowOf(app_at(0)).found("1.0.0").partial(12, 30));
  const CardActionPlan install = plan(RowOf(app_at(0)).found("1.0.0"));
  // Steps point to the plans above instead of copying them, so those must outlive the cases.
  struct Step {
    const CardActionPlan* plan;
    std::optional<Vec2> pointer;
    bool armed;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Vec2 at{100.0f, 50.0f};
  // In the first case the paused plan replaces the download under a pointer resting at (100, 50),
  // so its glyphs stay off until the pointer moves by 5; after that, returning to the same spot
  // keeps them on. A shift of (2, 2) is too small to count. A pointer that leaves the window turns
  // them on again, and a plan shown from the first frame is never held back.
  const std::vector<Case> cases = {
      {"appears under a resting pointer, which then moves",
       {{&downloading, std::nullopt, true},
        {&downloading, at, true},
        {&paused, at, false},
        {&paused, at, false},
        {&paused, at + Vec2{5, 0}, true},
        {&paused, at, true}}},
      {"a jitter is still the resting hand",
       {{&install, at, true}, {&paused, at + Vec2{2, 2}, false}, {&paused, at, false}}},
      {"the pointer left the window", {{&install, at, true}, {&paused, at, false}, {&paused, std::nullopt, true}}},
      {"appears while the pointer is outside", {{&install, std::nullopt, true}, {&paused, std::nullopt, true}}},
      {"shown from the first frame on is not new", {{&paused, std::nullopt, true}, {&paused, at, true}}},
      {"no destructive glyph", {{&install, at, true}, {&install, at, true}}},
  };
  for (const Case& c : cases) {
    // The guard remembers earlier frames, so each case needs a new one, and the frames must be
    // passed to it in order, once each.
    DestructiveGlyphGuard guard;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      EXPECT_EQ(destructive_glyphs_armed(guard, *step.plan, step.pointer), step.armed) << c.name << ", frame " << i;
    }
  }
}

}  // namespace
}  // namespace tolvane::ui
