// Each dialog in headless frames on a recording backend: its buttons pressed, the requests sent,
// the addresses opened and how the dialog ends.

#include <gtest/gtest.h>

#include "dialog_frame_fixture.h"
#include "imgui_internal.h"
#include "ui/app/format.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/views/settings_page.h"

namespace tolvane::ui {
namespace {

using testing::DialogFrameTest;
using testing::release_with;

// Opens one dialog at a time by assigning app->dialog, lets frames run, presses its buttons by
// their label and checks the requests, the opened addresses and whether app->dialog is empty
// again. Each test calls open() first and then changes the app, its rows and the dialog; a test
// that loops calls open() again for every pass. Settings and release notes have two forms, the
// catalog form by default and another after use_feed_mode(), which the tests call before open().
class DialogContentFrames : public DialogFrameTest {
 protected:
  // The name "Photo 2.1" and the tag v2.1.0 differ on purpose of the checks: the catalog form
  // titles the dialog with the name, the feed-mode form with the app's name and the version,
  // "Photo 2.1.0".
  model::Release photo_release() {
    model::Release release = release_with("v2.1.0");
    release.name = "Photo 2.1";
    release.notes = "Faster brushes.\nNew export dialog.";
    release.html_url = "https://example.test/photo/releases/v2.1.0";
    release.published_at = 1'700'000'000;
    return release;
  }
  // Writes into the current app's row, so it has to come after open().
  void give_photo_a_release() { find_app_row(app->apps, "photo")->check = native::CheckFound{photo_release()}; }
};

TEST_F(DialogContentFrames, UninstallSendsOneRequestAndTheDialogIsGoneInTheNextFrame) {
  open();
  model::InstalledApp installed;
  // The origin chooses the sentence in the dialog: this one names Windows as the remover, while an
  // app with no installation gets the general "The app will be removed" text.
  installed.origin = model::InstallOrigin::WindowsInstaller;
  find_app_row(app->apps, "photo")->installed = installed;
  app->dialog = dialog::Uninstall{"photo"};
  settle();
  EXPECT_TRUE(shown("Uninstall Photo?"));
  EXPECT_TRUE(shown("Windows will remove it like any installed program. Your documents and settings stay."));
  EXPECT_EQ(record("Uninstall").tone, "danger");
  EXPECT_TRUE(shown("dialog-icon")) << "the built-in profile has Photo's icon";
  EXPECT_GT(record("Uninstall").rect.left, record("Cancel").rect.right) << "the main action at the right";
  click("Uninstall");
  EXPECT_EQ(sent(), std::vector<std::string>{"Uninstall:photo"});
  // The dialog is already cleared by the click, but the log may still show its last drawing; the
  // next frame proves that it is no longer drawn.
  EXPECT_FALSE(app->dialog);
  frame();
  EXPECT_FALSE(shown("Uninstall Photo?"));
}

TEST_F(DialogContentFrames, UninstallEndsWithoutARequestByCancelEscapeOrTheBackdrop) {
  for (const std::string way : {"Cancel", "Escape", "backdrop"}) {
    SCOPED_TRACE(way);
    open();
    app->dialog = dialog::Uninstall{"photo"};
    settle();
    EXPECT_TRUE(shown("The app will be removed. Your documents and settings stay.")) << "not installed";
    if (way == "Cancel") click("Cancel");
    if (way == "Escape") press_escape();
    // A point close to the window's corner, outside the dialog and so on the backdrop.
    if (way == "backdrop") click_at({4.0f, 4.0f});
    EXPECT_FALSE(app->dialog);
    EXPECT_TRUE(sent().empty());
  }
}

TEST_F(DialogContentFrames, UninstallOfAnAppNoLongerListedClosesAtOnce) {
  open();
  app->dialog = dialog::Uninstall{"gone"};
  // A single frame, not settle(), because a dialog without its app has to close in the first frame
  // that meets it.
  frame();
  EXPECT_FALSE(app->dialog);
  EXPECT_FALSE(shown("Uninstall"));
  EXPECT_TRUE(sent().empty());
}

TEST_F(DialogContentFrames, LauncherUpdateRestartsWhereThisCopyCanReplaceItself) {
  open();
  // Decides which main button the dialog offers: "Update and restart", which sends a request, or
  // "Download", which only opens an address.
  app->self_update_supported = true;
  model::Release release = release_with("v0.5.0", {"tolvane-0.5.0-windows-x64.msi"});
  release.html_url = "https://example.test/tolvane/v0.5.0";
  app->dialog = dialog::LauncherUpdate{release};
  settle();
  EXPECT_TRUE(shown("Tolvane 0.5.0 is available."));
  EXPECT_FALSE(shown("Download"));
  click("What's new");
  EXPECT_EQ(h->opened_urls, std::vector<std::string>{release.html_url});
  EXPECT_TRUE(app->dialog) << "the release page leaves the dialog open";
  click("Update and restart");
  EXPECT_EQ(sent(), std::vector<std::string>{"UpdateLauncher"});
  EXPECT_FALSE(app->dialog);
}

TEST_F(DialogContentFrames, LauncherUpdateDownloadsWhereThisCopyCannotReplaceItself) {
  model::Release release = release_with("v0.5.0", {"tolvane-0.5.0-windows-x64.msi"});
  release.html_url = "https://example.test/tolvane/v0.5.0";
  for (const std::string button : {"Download", "Later"}) {
    SCOPED_TRACE(button);
    open();
    app->self_update_supported = false;
    app->dialog = dialog::LauncherUpdate{release};
    settle();
    EXPECT_FALSE(shown("Update and restart"));
    click(button);
    EXPECT_FALSE(app->dialog);
    EXPECT_TRUE(sent().empty());
    // "Download" opens the installer's own address and not the release page in html_url. "Later"
    // can expect an empty list although the pass before it opened an address, because open()
    // starts with a fresh one.
    EXPECT_EQ(h->opened_urls, button == "Download"
                                  ? std::vector<std::string>{"https://example.test/tolvane-0.5.0-windows-x64.msi"}
                                  : std::vector<std::string>{});
  }
}

TEST_F(DialogContentFrames, SettingsCatalogFormAsksForTheCacheWhileOpenAndEndsWithDone) {
  open({720.0f, 500.0f});
  int drawn = 0;
  // Stands in for the real page with a fixed height of 1000 in a window of 500, so the body has to
  // scroll whatever the real settings contain.
  pages.settings_general = [&](Ui& ui, LauncherApp&, bool rtl, const DownloadCacheMemory& cache) {
    ++drawn;
    EXPECT_FALSE(rtl);
    EXPECT_EQ(cache.state.total_bytes, 0u);
    ui.add_space({10.0f, 1000.0f});  // a page taller than the window
  };
  frame();
  EXPECT_TRUE(sent().empty()) << "no question while the dialog is closed";
  app->dialog = dialog::Settings{};
  frame();
  EXPECT_EQ(sent(), std::vector<std::string>{"DownloadCache:0"});
  settle();
  EXPECT_TRUE(sent().empty()) << "not again within 5 seconds";
  // Only asks that the page was drawn, since the number of calls depends on how many frames have
  // run.
  EXPECT_GT(drawn, 0);
  EXPECT_TRUE(shown("Settings"));
  const Rect done = record("Done").rect;
  EXPECT_EQ(record("Done").tone, "accent");
  EXPECT_LE(done.bottom, 500.0f);
  // The window is 500 high, so the body may take 500 - 210 = 290; the further 40 allow for the
  // gaps around it. An unscrolled page of 1000 would push "Done" far beyond that.
  EXPECT_LE(done.top - record("Settings").rect.bottom, 290.0f + 40.0f) << "the page scrolls within H - 210";
  click("Done");
  EXPECT_FALSE(app->dialog);
}

// The real settings page in both directions: what it draws keeps clear of the body's scroll bar,
// so that the start of an Arabic line (its right end) is never under it.
TEST_F(DialogContentFrames, SettingsPageTextKeepsClearOfTheScrollBar) {
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    set_language(*language_by_code(code));
    open({720.0f, 500.0f});
    pages.settings_general = settings_general;
    app->dialog = dialog::Settings{};
    settle();
    frame();
    const ImGuiWindow* body = nullptr;
    // The body: the dialog's one scrolling area.
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
      // ImGui keeps windows of earlier frames in this list, so Active picks those in use now, and
      // ScrollbarY the child that really shows a vertical bar.
      if ((w->Flags & ImGuiWindowFlags_ChildWindow) != 0 && w->Active && w->ScrollbarY) body = w;
    }
    ASSERT_NE(body, nullptr) << "the page is taller than the body";
    // ImGui puts the vertical bar at the right edge in both languages, so its left side is the
    // body's right edge less the bar's width.
    const float bar_left = body->Pos.x + body->Size.x - body->ScrollbarSizes.x;
    const Rect area = Rect::from_min_size({body->Pos.x, body->Pos.y}, {body->Size.x, body->Size.y});
    int inside = 0;
    for (const WidgetRecord& r : h->log().records()) {
      // Chosen by its centre, because a widget that runs under the bar must stay in the check;
      // asking for the whole rectangle to lie inside could drop the very ones that stick out.
      if (!area.contains(r.rect.centre()) || r.rect.width() <= 0.0f) continue;
      // The dialog's own record (for screen readers) spans its margins: only its contents count.
      if (r.role >= WidgetRole::Region) continue;
      ++inside;
      EXPECT_LE(r.rect.right, bar_left - 4.0f) << r.id << " reaches the scroll bar";
    }
    // Keeps the loop from passing with nothing to check, should the filters above skip nearly
    // everything.
    EXPECT_GT(inside, 5);
  }
}

TEST_F(DialogContentFrames, SettingsOtherFormStacksItsFooterInANarrowWindow) {
  use_feed_mode();
  for (const float width : {800.0f, 300.0f}) {
    SCOPED_TRACE(width);
    open({width, 600.0f});
    app->installs_supported = true;
    app->dialog = dialog::Settings{};
    settle();
    EXPECT_TRUE(sent().empty()) << "only the catalog form asks for the cache";
    EXPECT_TRUE(shown(model::active_profile()->launcher.name + " 0.4.1"));
    const Rect quit = record("Quit Tolvane").rect;
    const Rect done = record("Done").rect;
    // 400 only tells the test's two widths apart; it is not the width at which the footer changes.
    if (width > 400.0f) {
      EXPECT_EQ(quit.top, done.top) << "one row";
      EXPECT_LT(quit.right, done.left);
    } else {
      EXPECT_LE(quit.bottom, done.top) << "the quit button above Done";
      EXPECT_GT(done.right, quit.right) << "Done at the right";
    }
    EXPECT_EQ(record("Done").tone, "filled");
    click("Quit Tolvane");
    // The count runs on from the first pass to the second, 1 and then 2, because open() does not
    // reset the recording platform.
    EXPECT_EQ(platform.quit_requests, width > 400.0f ? 1 : 2);
    EXPECT_TRUE(app->dialog) << "quitting is the program's business";
    click("Done");
    EXPECT_FALSE(app->dialog);
  }
}

TEST_F(DialogContentFrames, SettingsOtherFormHasNoQuitButtonWhereNothingIsInstalled) {
  use_feed_mode();
  open({360.0f, 600.0f});
  // The quit button depends on this flag alone here: the test before shows it in feed mode, in a
  // wide and a narrow window, with the flag set.
  app->installs_supported = false;
  app->dialog = dialog::Settings{};
  settle();
  EXPECT_FALSE(shown("Quit Tolvane"));
  EXPECT_TRUE(shown("Done"));
}

TEST_F(DialogContentFrames, ReleaseNotesCatalogFormShowsTheNotesAndTheProductPage) {
  open();
  give_photo_a_release();
  app->dialog = dialog::ReleaseNotes{"photo"};
  settle();
  EXPECT_TRUE(shown("Photo 2.1"));
  EXPECT_TRUE(shown("Faster brushes.\nNew export dialog."));
  click("Product page");
  ASSERT_EQ(h->opened_urls.size(), 1u);
  // Looks only for the app's id in the address, so the check does not depend on the site the
  // profile names.
  EXPECT_NE(h->opened_urls[0].find("photo"), std::string::npos) << h->opened_urls[0];
  EXPECT_TRUE(app->dialog);
  click("Close");
  EXPECT_FALSE(app->dialog);
}

TEST_F(DialogContentFrames, ReleaseNotesCatalogFormWithoutTheAppShowsOnlyClose) {
  open();
  // Unlike the uninstall dialog and the feed-mode form, this one stays open for an unknown app and
  // just leaves out the link to its page.
  app->dialog = dialog::ReleaseNotes{"gone"};
  settle();
  EXPECT_TRUE(app->dialog) << "stays until Close";
  EXPECT_TRUE(shown("Close"));
  EXPECT_FALSE(shown("Product page"));
  click("Close");
  EXPECT_FALSE(app->dialog);
}

TEST_F(DialogContentFrames, ReleaseNotesGithubFormLinksTheReleasePage) {
  use_feed_mode();
  open();
  give_photo_a_release();
  app->dialog = dialog::ReleaseNotes{"photo"};
  settle();
  EXPECT_TRUE(shown("Photo 2.1.0"));
  // Built with the launcher's own date format, so the test holds however that format writes the
  // day.
  const std::string released = fill_placeholders("Released {date}", {{"date", format_date(1'700'000'000)}});
  EXPECT_FLOAT_EQ(record(released).rect.top, record("Photo 2.1.0").rect.bottom + 4.0f)
      << "the subtitle under the title";
  EXPECT_GT(record("Photo 2.1.0").rect.left, record("dialog-icon").rect.right) << "the icon first";
  EXPECT_EQ(record("Close").tone, "outlined");
  click("Open on GitHub");
  EXPECT_EQ(h->opened_urls, std::vector<std::string>{"https://example.test/photo/releases/v2.1.0"});
  EXPECT_TRUE(app->dialog);
  click("Close");
  EXPECT_FALSE(app->dialog);
}

TEST_F(DialogContentFrames, ReleaseNotesGithubFormWithoutAReleaseClosesInTheSameFrame) {
  use_feed_mode();
  // Two ways to have no release: "gone" is not in the list, and "photo" is listed but has been
  // given none since open().
  for (const std::string id : {"gone", "photo"}) {
    open();
    app->dialog = dialog::ReleaseNotes{id};
    frame();
    EXPECT_FALSE(app->dialog) << id;
  }
  open();
  model::Release undated = photo_release();
  // A release without a date still opens the dialog but loses the "Released" subtitle. The records
  // are searched for the word, as there is no date to build the full text from.
  undated.published_at.reset();
  find_app_row(app->apps, "photo")->check = native::CheckFound{undated};
  app->dialog = dialog::ReleaseNotes{"photo"};
  settle();
  for (const WidgetRecord& r : h->log().records()) EXPECT_EQ(r.text.find("Released"), std::string::npos) << r.text;
}

TEST_F(DialogContentFrames, InArabicTheHeaderIconSitsAtTheRightOfTheTitle) {
  set_language(*language_by_code("ar"));
  open();
  app->dialog = dialog::Uninstall{"photo"};
  settle();
  const std::string title = fill_placeholders(tr("Uninstall {name}?"), {{"name", "Photo"}});
  const Rect icon = record("dialog-icon").rect;
  const Rect heading = record(title).rect;
  EXPECT_GT(icon.left, heading.right);
  // The buttons are not mirrored with the header: the main action stays at the right of "Cancel",
  // as in English.
  EXPECT_GT(record(tr("Uninstall")).rect.left, record(tr("Cancel")).rect.right);
}

}  // namespace
}  // namespace tolvane::ui
