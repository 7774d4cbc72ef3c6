// The about dialog and the machine report panel in headless frames.

#include <gtest/gtest.h>

#include "imgui.h"
#include "pages_frame_fixture.h"
#include "ui/details/details_drawer_model.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/kes_about/about.h"
#include "ui/kes_about/licence_notices.h"
#include "ui/kes_about/machine_report.h"
#include "ui/kes_about/machine_report_model.h"

namespace tolvane::ui {
namespace {

using testing::PagesFrame;

// Adds nothing to the fixture; the separate type gives these tests their own suite name.
class AboutFrames : public PagesFrame {};

TEST_F(AboutFrames, OpeningReplacesTheDialogAndRestartsTheClock) {
  LauncherApp app = make_app();
  app.dialog = dialog::Settings{};
  // Both fields start at values that opening has to overwrite: an old opening time and the
  // licences page left showing.
  app.memory.about = AboutState{0.0, true};
  h.frame([](Ui&) {});
  open_about(app, h.gui());
  // The optional is tested first, since dereferencing it while empty is undefined.
  EXPECT_TRUE(app.dialog && std::holds_alternative<dialog::About>(*app.dialog));
  ASSERT_TRUE(app.memory.about);
  EXPECT_EQ(app.memory.about->opened_at, h.now());
  EXPECT_FALSE(app.memory.about->licences);
}

TEST_F(AboutFrames, AboutPageLicencesAndClose) {
  LauncherApp app = make_app();
  bool close = false;
  // The lambda captures by reference, so each later draw works on the same app and the same close
  // flag.
  const auto draw = [&](Ui& ui) { about_dialog(ui, close, app); };
  h.frame([&](Ui& ui) { about_entry(ui, app); });
  click("About Tolvane", [&](Ui& ui) { about_entry(ui, app); });
  // Clicking the entry only has to set the dialog state. The entry does not draw the dialog, so
  // the test switches to the other draw function from here on.
  ASSERT_TRUE(app.dialog && std::holds_alternative<dialog::About>(*app.dialog));

  h.frame(draw);
  EXPECT_TRUE(shown("Tolvane"));
  EXPECT_TRUE(shown("0.4.1 \u00b7 Alpha"));
  EXPECT_TRUE(shown("kesmark.com"));
  EXPECT_TRUE(shown(model::active_profile()->trademark));
  click("Open-source licences", draw);
  EXPECT_TRUE(app.memory.about->licences);
  EXPECT_TRUE(shown("Back to About"));
  // The titles come from the same list the page uses, so a newly added notice is checked without
  // changing this test.
  for (const LicenceNotice& notice : licence_notices()) EXPECT_TRUE(shown(notice.title)) << notice.title;
  click("Back to About", draw);
  EXPECT_FALSE(app.memory.about->licences);
  click("Close", draw);
  // The dialog reports the click through the flag it was given.
  EXPECT_TRUE(close);
}

// The site button opens the launcher's own page on the maker's site, in the interface language.
// In Arabic the release stage reads in Arabic beside the channel, not "Alpha" in English.
TEST_F(AboutFrames, TheStageAndChannelReadInTheInterfaceLanguage) {
  set_language(*language_by_code("ar"));
  LauncherApp app = make_app();
  open_about(app, h.gui());
  bool close = false;
  h.frame([&](Ui& ui) { about_dialog(ui, close, app); });
  EXPECT_TRUE(shown("0.4.1 \u00b7 \u0623\u0644\u0641\u0627")) << "0.4.1 · ألفا";
  EXPECT_FALSE(shown("0.4.1 \u00b7 Alpha"));
  EXPECT_TRUE(shown("\u0628\u064a\u062a\u0627")) << "بيتا";
  // The language is global and outlives the app, so it is put back for later tests that look up
  // English labels.
  set_language(kLanguages[0]);
}

// The built-in trademark notice reads in the interface language, as every other text of the page.
TEST_F(AboutFrames, TheTrademarkNoticeReadsInTheInterfaceLanguage) {
  // Read once before the loop, to prove below that the profile's own English text is not what a
  // translated page shows.
  const std::string english = model::active_profile()->trademark;
  const std::pair<const char*, const char*> cases[] = {
      {"en", "Kesmark, Vellum and Tolvane are trademarks of Kesmark Software Ltd."},
      {"ar",
       "Kesmark \u0648 Vellum \u0648 Tolvane \u0639\u0644\u0627\u0645\u0627\u062a "
       "\u062a\u062c\u0627\u0631\u064a\u0629 \u0644\u0634\u0631\u0643\u0629 Kesmark Software Ltd."},
      {"de", "Kesmark, Vellum und Tolvane sind Marken der Kesmark Software Ltd."},
  };
  for (const auto& [code, notice] : cases) {
    SCOPED_TRACE(code);
    set_language(*language_by_code(code));
    LauncherApp app = make_app();
    open_about(app, h.gui());
    bool close = false;
    h.frame([&](Ui& ui) { about_dialog(ui, close, app); });
    EXPECT_TRUE(shown(notice));
    // In English the expected notice and the profile's text are the same sentence, so this check
    // would contradict the one above.
    if (std::string_view(code) != "en") {
      EXPECT_FALSE(shown(english));
    }
  }
  set_language(kLanguages[0]);
}

TEST_F(AboutFrames, TheSiteButtonOpensTheLaunchersPage) {
  LauncherApp app = make_app();
  open_about(app, h.gui());
  bool close = false;
  const auto draw = [&](Ui& ui) { about_dialog(ui, close, app); };
  for (const char* code : {"en", "ar"}) {
    set_language(*language_by_code(code));
    // Emptied for each language, so the list compared below holds only what this click opened.
    h.opened_urls.clear();
    click("kesmark.com", draw);
    // The expected address is computed from the same profile and language code; value() throws if
    // the profile yields no page.
    const std::string page = localized_product_page(*model::active_profile(), "tolvane", code).value();
    EXPECT_NE(page.find("/products/tolvane/"), std::string::npos) << page;
    EXPECT_EQ(h.opened_urls, std::vector<std::string>{page}) << code;
  }
  set_language(kLanguages[0]);
  // Arabic is the last language in the loop, so the list still holds its page here.
  EXPECT_NE(h.opened_urls.at(0).find("/ar/"), std::string::npos);
}

TEST_F(AboutFrames, TheEmblemRepaintsOnlyWhileItMoves) {
  LauncherApp app = make_app();
  open_about(app, h.gui());
  bool close = false;
  const auto draw = [&](Ui& ui) { about_dialog(ui, close, app); };
  h.frame(draw);
  ASSERT_TRUE(h.gui().repaint().deadline());
  // The deadline is an absolute time, so the current time is subtracted. 0.016 seconds is about
  // one frame at 60 Hz.
  EXPECT_NEAR(*h.gui().repaint().deadline() - h.now(), 0.016, 1e-6);

  app.settings.kesmark.reduce_motion = true;
  h.frame(draw);
  h.frame(draw);
  EXPECT_FALSE(h.gui().repaint().deadline()) << "reduced motion: no repaint asked for";
  // Motion is switched on again, so a missing deadline further down is due to the licences page
  // and not to this setting.
  app.settings.kesmark.reduce_motion = false;
  app.memory.about->licences = true;
  // The scroll area measures its content in its first frames and draws again once for that.
  for (int i = 0; i < 4; ++i) h.frame(draw);
  EXPECT_FALSE(h.gui().repaint().deadline()) << "the licences page is still";
}

class MachineReportFrames : public PagesFrame {};

TEST_F(MachineReportFrames, WaitsForTheProfileThenCopiesTheReport) {
  LauncherApp app = make_app();
  const auto draw = [&](Ui& ui) { computer_panel(ui, app); };
  // No report has been set yet, so the panel must show its waiting text and offer nothing to copy.
  h.frame(draw);
  EXPECT_TRUE(shown("This computer"));
  EXPECT_TRUE(shown("Detecting this computer\u2026"));
  EXPECT_FALSE(shown("Copy report"));

  feed::Profile profile;
  profile.os = feed::OsFamily::Linux;
  profile.cpu.brand = "Test CPU";
  profile.ram_mb = 16384;
  app.computer_report = profile;
  // The clipboard is emptied first, so the text found at the end can only come from the click.
  ImGui::SetClipboardText("");
  h.frame(draw);
  EXPECT_FALSE(shown("Detecting this computer\u2026"));
  EXPECT_GE(h.record("Copy report").rect.width(), 130.0f);
  EXPECT_GE(h.record("Copy report").rect.height(), 34.0f);
  click("Copy report", draw);
  // The expected text comes from the report function itself: this checks that the whole report
  // reaches the clipboard, not how it is worded.
  EXPECT_EQ(std::string(ImGui::GetClipboardText()), *profile_report_text(profile));
}

TEST_F(MachineReportFrames, ArabicRowsAlignRight) {
  set_language(*language_by_code("ar"));
  LauncherApp app = make_app();
  // A default profile is enough: the panel leaves its waiting state once a report is present, even
  // with nothing filled in.
  app.computer_report = feed::Profile{};
  const auto draw = [&](Ui& ui) { computer_panel(ui, app); };
  h.frame(draw);
  const WidgetRecord title = h.record(tr("This computer"));
  // Makes sure the title really is translated, so that the positions below are measured on Arabic
  // text.
  EXPECT_NE(title.text, "This computer");
  const WidgetRecord button = h.record(tr("Copy report"));
  // The bounds assume a frame 900 wide: the button must begin right of 450, and the title must end
  // beyond 860.
  EXPECT_GT(button.rect.left, 900.0f / 2) << "the button starts at the right edge";
  EXPECT_GT(title.rect.right, 900.0f - 40.0f) << "right-aligned";
  set_language(kLanguages[0]);
}

}  // namespace
}  // namespace tolvane::ui
