// Both settings pages in headless frames: choices, switches, the download cache, the drop-downs,
// the log-in item and the sections that depend on the platform.

#include <gtest/gtest.h>

#include "model/brand_profile.h"
#include "pages_frame_fixture.h"
#include "testsupport/recording_platform.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/views/settings_page.h"
#include "ui/views/settings_page_model.h"
#include "ui/widgets/buttons.h"

namespace tolvane::ui {
namespace {

using testing::PagesFrame;

// Exercises the settings views by drawing them in frames and comparing two results: the settings
// and app state a click leaves behind, and the widget records the frame logged. The tests share
// one pattern: state sits in locals, a draw lambda captures it by reference, and h.frame or click
// runs that lambda, so a value changed between two calls shows in the next frame. The fixture
// supplies h, the recording backend and the lookups by widget text or id. The interface language
// outlives a test, so tests that switch it set it back to kLanguages[0] at their end.
constexpr const char* kArabicName = "\u0627\u0644\u0639\u0631\u0628\u064a\u0629";

class SettingsPageFrames : public PagesFrame {};

TEST_F(SettingsPageFrames, LanguageChoiceStartsUnselectedAndStoresTheCode) {
  LauncherApp app = make_app();
  const auto draw = [&](Ui& ui) {
    // The language direction and the cache state are evaluated inside the lambda, so each frame
    // sees their current values. While no cache state has been stored, value_or hands the page a
    // default DownloadCacheMemory.
    settings_general(ui, app, interface_is_arabic(), app.memory.download_cache.value_or(DownloadCacheMemory{}));
  };
  h.frame(draw);
  EXPECT_EQ(app.settings.language, "auto");
  // The stored code "auto" belongs to neither button, so both stay unselected even though the
  // interface is already being drawn in some language.
  EXPECT_FALSE(selected("English"));
  EXPECT_FALSE(selected(kArabicName));
  click(kArabicName, draw);
  EXPECT_EQ(app.settings.language, "ar");
  EXPECT_TRUE(selected(kArabicName));
  click("English", draw);
  EXPECT_EQ(app.settings.language, "en");
}

TEST_F(SettingsPageFrames, ChannelStaysBetaAndSwitchesEditTheSettings) {
  LauncherApp app = make_app();
  // A copy of the whole Settings, so that the check after the click on Beta covers a change to
  // whichever field it compares, not just the channel.
  const Settings before = app.settings;
  const auto draw = [&](Ui& ui) {
    settings_general(ui, app, interface_is_arabic(), app.memory.download_cache.value_or(DownloadCacheMemory{}));
  };
  click("Beta", draw);
  EXPECT_EQ(app.settings, before);
  EXPECT_FALSE(enabled("Stable \u2014 not available yet"));
  click("Dark", draw);
  EXPECT_EQ(app.settings.theme, ThemeChoice::Dark);
  click("Weekly", draw);
  EXPECT_EQ(app.settings.kesmark.automatic_checks, AutoCheck::Weekly);
  // Switches are found by id while their visible text is checked through label; one click turning
  // the value true also means it started out false.
  click("reduce-motion", draw);
  EXPECT_TRUE(app.settings.kesmark.reduce_motion);
  EXPECT_EQ(h.record("reduce-motion").label, "Reduce motion");
  click("keep-installers", draw);
  EXPECT_TRUE(app.settings.kesmark.keep_installers);
  EXPECT_TRUE(shown("Unsigned test channel switch: inactive"));
}

TEST_F(SettingsPageFrames, DownloadCacheBeforeAndAfterItsState) {
  LauncherApp app = make_app();
  const auto draw = [&](Ui& ui) {
    settings_general(ui, app, interface_is_arabic(), app.memory.download_cache.value_or(DownloadCacheMemory{}));
  };
  h.frame(draw);
  EXPECT_TRUE(shown("Loading\u2026"));
  EXPECT_TRUE(shown("0.0 KB"));
  EXPECT_TRUE(enabled("Clear cache"));
  click("Open", draw);
  // Taking the requests empties the backend's list, so the check after the click on Clear cache
  // sees just what that click sent.
  EXPECT_EQ(testsupport::request_names(backend->take_requests()), std::vector<std::string>{"DownloadCache:1"});

  native::event::DownloadCacheState state;
  state.folder = "C:\\Users\\me\\downloads";
  // Sizes are shown in decimal units: 12,300,000 / 1,000,000 gives 12.3 MB, while dividing by
  // 1,048,576 would give 11.7.
  state.total_bytes = 12'300'000;
  state.downloads_running = true;
  state.error = "access denied";
  app.memory.download_cache = DownloadCacheMemory{state, 0.0};
  // This click draws the page with the new state as well as trying the button; running downloads
  // have disabled it, so no request may follow.
  click("Clear cache", draw);
  EXPECT_FALSE(enabled("Clear cache"));
  EXPECT_TRUE(backend->take_requests().empty());
  EXPECT_TRUE(shown("C:\\Users\\me\\downloads"));
  EXPECT_TRUE(shown("12.3 MB"));
  EXPECT_TRUE(shown("Downloads are active; cache clearing is unavailable."));
  EXPECT_TRUE(shown("The cache action could not be completed."));
  EXPECT_TRUE(shown("access denied"));
}

TEST_F(SettingsPageFrames, SectionsFollowThePlatform) {
  testsupport::RecordingPlatform platform;
  platform.tray = false;
  platform.current_desktop = false;
  platform.login_item = LoginItemState::Unknown;
  // Built once, yet the platform fields changed further down take effect in later frames, because
  // the hooks ask the platform object again. It therefore has to outlive every frame drawn with
  // them.
  const PlatformHooks hooks = platform.hooks();
  LauncherApp app = make_app();
  const auto draw = [&](Ui& ui) { settings_sections(ui, app, hooks); };
  h.frame(draw);
  EXPECT_FALSE(shown("Installing on Linux")) << "Windows";
  // The section's heading stays although its three switches are gone: no tray, no desktop
  // integration and an unknown login-item state each remove just their own row.
  EXPECT_TRUE(shown("Running in the background"));
  EXPECT_FALSE(shown("close-to-tray"));
  EXPECT_FALSE(shown("current-desktop"));
  EXPECT_FALSE(shown("login-item"));

  app.platform_os = static_cast<std::uint8_t>(model::HostOs::Linux);
  // Two kinds on purpose: drawing the Linux section, without a click, cuts the stored list down to
  // its first entry, so {Rpm, Deb} becomes {Rpm}.
  app.settings.preferred_kinds = {model::PackageKind::Rpm, model::PackageKind::Deb};
  platform.tray = true;
  platform.current_desktop = true;
  platform.login_item = LoginItemState::On;
  h.frame(draw);
  EXPECT_TRUE(shown("Installing on Linux"));
  EXPECT_EQ(app.settings.preferred_kinds, std::vector<model::PackageKind>{model::PackageKind::Rpm});
  EXPECT_EQ(h.record("kind").text, "RPM package (.rpm)");
  EXPECT_TRUE(shown("close-to-tray") && shown("current-desktop"));
  EXPECT_TRUE(h.record("login-item").selected);

  // Without install support the background section goes as a whole, even though the platform still
  // reports tray, desktop and login item as available.
  app.installs_supported = false;
  h.frame(draw);
  EXPECT_FALSE(shown("Running in the background"));
  EXPECT_FALSE(shown("auto-update"));
}

TEST_F(SettingsPageFrames, LoginItemFailureBecomesAnErrorToast) {
  testsupport::RecordingPlatform platform;
  PlatformHooks hooks = platform.hooks();
  hooks.set_login_item = [&](bool wanted) -> Result<void> {
    // Notes the wanted value before failing and leaves platform.login_item alone, so the next
    // frame reads the old state from the platform and the switch falls back to off.
    platform.login_item_requests.push_back(wanted);
    return make_error("access denied");
  };
  LauncherApp app = make_app();
  const auto draw = [&](Ui& ui) { settings_sections(ui, app, hooks); };
  click("login-item", draw);
  EXPECT_EQ(platform.login_item_requests, std::vector<bool>{true});
  // An ASSERT rather than an EXPECT, because the lines below index the first toast.
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_EQ(toast_text(app.toasts[0]), "Couldn't change the login item: access denied");
  EXPECT_TRUE(app.toasts[0].error);
  EXPECT_FALSE(h.record("login-item").selected) << "the platform's answer again";
}

TEST_F(SettingsPageFrames, CheckModeComboAndAutomaticUpdates) {
  testsupport::RecordingPlatform platform;
  const PlatformHooks hooks = platform.hooks();
  Settings settings = default_settings();
  settings.check_every = CheckEvery::FourHours;
  LauncherApp app = make_app(settings);
  const auto draw = [&](Ui& ui) { settings_sections(ui, app, hooks); };
  h.frame(draw);
  EXPECT_EQ(h.record("every").text, "Automatically");
  EXPECT_EQ(h.record("language").text, "Auto");
  // Picking from a drop-down takes two clicks, one to open it and one on the entry.
  click("every", draw);
  click("Only when I ask", draw);
  EXPECT_EQ(app.settings.check_every, CheckEvery::Never);

  EXPECT_FALSE(app.settings.auto_update);
  click("auto-update", draw);
  EXPECT_TRUE(app.settings.auto_update);
  click("auto-update", draw);
  EXPECT_FALSE(app.settings.auto_update);
}

TEST_F(SettingsPageFrames, ChoosingJapaneseWithoutItsFontKeepsEnglishAndWarns) {
  testsupport::RecordingPlatform platform;
  const PlatformHooks hooks = platform.hooks();
  LauncherApp app = make_app();
  const auto draw = [&](Ui& ui) { settings_sections(ui, app, hooks); };
  click("language", draw);
  click("Japanese", draw);
  EXPECT_EQ(app.settings.language, "ja");
  // The stored choice and the language in use part here: settings keep "ja", while the interface
  // stays in English because no font for Japanese could be had.
  EXPECT_EQ(current_language().code, "en");
  EXPECT_TRUE(shown(kNoCjkFontWarning));
  click("language", draw);
  click("Deutsch", draw);
  EXPECT_EQ(current_language().code, "de");
  EXPECT_FALSE(shown(kNoCjkFontWarning));
  // The current language is global state. A failed EXPECT doesn't end the body, so this line is
  // still reached after one.
  set_language(kLanguages[0]);
}

TEST_F(SettingsPageFrames, ThemeSegmentsStoreTheirChoiceAndMirrorInArabic) {
  ThemeChoice theme = ThemeChoice::System;
  bool rtl = false;
  // The flag goes both to the row, which places the widgets, and to the selector; flipping it
  // later mirrors the same lambda's output.
  const auto draw = [&](Ui& ui) { ui.row(rtl, [&](Ui& row) { theme_selector(row, theme, rtl); }); };
  h.frame(draw);
  EXPECT_LT(h.record("Match system").rect.left, h.record("Light").rect.left);
  click("Light", draw);
  EXPECT_EQ(theme, ThemeChoice::Light);
  rtl = true;
  h.frame(draw);
  EXPECT_GT(h.record("Match system").rect.left, h.record("Light").rect.left) << "mirrored";
}

TEST_F(SettingsPageFrames, QuitButtonOnlyWhenShown) {
  testsupport::RecordingPlatform platform;
  const PlatformHooks hooks = platform.hooks();
  bool show = false;
  const auto draw = [&](Ui& ui) {
    if (quit_button(ui, show) && hooks.request_quit) hooks.request_quit();
  };
  h.frame(draw);
  EXPECT_FALSE(shown("Quit Tolvane"));
  show = true;
  click("Quit Tolvane", draw);
  // The lambda requests a quit in any frame where quit_button returns true, so a click reported in
  // two frames would count 2 here.
  EXPECT_EQ(platform.quit_requests, 1);
}

// The community section ends with the profile's social icons, left to right in both languages.
TEST_F(SettingsPageFrames, CommunityRowHoldsTheSocialIcons) {
  static const model::BrandProfile profile = [] {
    model::BrandProfile copy = model::builtin_profile();
    copy.catalog_override = false;
    copy.community_url = "https://chat.example.test/kesmark";
    // Gopher stands between the two known services to show that a skipped account leaves no hole:
    // an empty 24 pt square would widen the gap between YouTube and X from 4 to 4 + 24 + 4 = 32
    // pt.
    copy.social_accounts = {{"YouTube", "https://video.example.test/kesmark"},
                            {"Gopher", "https://gopher.example.test/kesmark"},
                            {"X", "https://x.example.test/kesmark"}};
    return copy;
  }();
  // Set before make_app, so the app is created with this profile already in place.
  ASSERT_TRUE(model::set_base_profile(profile));
  LauncherApp app = make_app();
  testsupport::RecordingPlatform platform;  // its hooks read it while the frames run
  const PlatformHooks hooks = platform.hooks();
  const auto draw = [&](Ui& ui) { settings_sections(ui, app, hooks); };
  for (const bool arabic : {false, true}) {
    set_language(arabic ? *language_by_code("ar") : kLanguages[0]);
    SCOPED_TRACE(arabic ? "ar" : "en");
    h.frame(draw);
    const WidgetRecord youtube = h.record("YouTube");
    const WidgetRecord x = h.record("X");
    EXPECT_EQ(youtube.rect.width(), 24.0f) << "16 pt icons in 24 pt squares";
    EXPECT_EQ(x.rect.left - youtube.rect.right, 4.0f) << "4 pt apart, in the profile's order";
    EXPECT_FALSE(shown("Gopher")) << "a service without an icon";
    // The icon may start up to 20 pt above the button: with the button's top at 300, it has to lie
    // below 280. The button is looked up by its translated text, since the language changes with
    // each pass.
    EXPECT_GT(youtube.rect.top, h.record(tr("Join the Discord")).rect.top - 20.0f) << "in the community row";
  }
  set_language(kLanguages[0]);
  // Emptied so that the comparison below covers the whole list and a second opened address would
  // fail it.
  h.opened_urls.clear();
  click("X", draw);
  EXPECT_EQ(h.opened_urls, std::vector<std::string>{"https://x.example.test/kesmark"});
}

}  // namespace
}  // namespace tolvane::ui
