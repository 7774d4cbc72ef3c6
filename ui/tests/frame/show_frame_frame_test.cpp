// The whole frame in headless frames: the first frame drawn whole and asking for a repaint, the
// details drawer with its scrim, keys and picture requests, the lightbox, toasts, the window border's resize zones.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "../model/app_test_fixture.h"
#include "headless_frame.h"
#include "imgui_internal.h"
#include "model/brand_profile.h"
#include "model/catalog.h"
#include "native/kes_backend/repository_state.h"
#include "testsupport/recording_backend.h"
#include "testsupport/recording_platform.h"
#include "ui/app/backend_event_handler.h"
#include "ui/app/frame_geometry.h"
#include "ui/app/launcher_app.h"
#include "ui/app/toasts.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/settings/settings.h"
#include "ui/text/embedded_fonts.h"
#include "ui/text/install_fonts.h"
#include "ui/text/script_fonts.h"
#include "ui/views/frame/show_frame.h"
#include "ui/views/toasts/toasts_model.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;

constexpr int kEscape = 256;
constexpr int kRight = 262;

// The built-in profile whose "photo" details show three pictures.
const model::BrandProfile& picture_profile() {
  static const model::BrandProfile profile = [] {
    model::BrandProfile copy = model::builtin_profile();
    for (model::ProfileDetails& details : copy.details) {
      if (details.id == "photo") details.pictures = {{"one", "First"}, {"two", "Second"}, {"three", "Third"}};
    }
    return copy;
  }();
  return profile;
}

class ShowFrame : public ::testing::Test {
 protected:
  ShowFrame() {
    testsupport::reset_profile_state();
    EXPECT_TRUE(model::set_base_profile(picture_profile()));
    set_language(kLanguages[0]);
    auto recording = std::make_unique<testsupport::RecordingBackend>();
    backend = recording.get();
    setup.environment = [](std::string_view) { return std::optional<std::string>(); };
    setup.system_language = []() -> const LanguageCatalog& { return kLanguages[0]; };
    app = new_launcher_app(std::move(recording), default_settings(), setup);
    app.settings.theme = ThemeChoice::Dark;
    hooks = platform.hooks();
  }
  ~ShowFrame() override {
    testsupport::reset_profile_state();
    set_language(kLanguages[0]);
  }

  void frame() {
    h.frame_gui([&](Gui& gui) { show_frame(app, gui, hooks, setup); });
  }
  // The first frame only applies the visuals.
  void start() {
    frame();
    frame();
  }
  bool area_active(const char* name) const {
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window != nullptr && window->Active;
  }
  // Hovers, presses and releases `at`, a frame each.
  void click(Vec2 at) {
    h.click_at(at, [&] { frame(); });
  }
  void tap(int key) {
    h.tap_key(key);
    frame();
    frame();  // a key counts as pressed again only after a frame without it
  }
  std::vector<std::string> sent() { return testsupport::request_names(backend->take_requests()); }

  HeadlessFrame h{{1200.0f, 800.0f}};
  testsupport::RecordingBackend* backend = nullptr;
  testsupport::RecordingPlatform platform;
  PlatformHooks hooks;
  LauncherSetup setup;
  LauncherApp app;
};

TEST_F(ShowFrame, TheFirstFrameDrawsTheWholeWindowAndAsksForAnImmediateRepaint) {
  frame();
  EXPECT_NE(h.log().find("window-control-3"), nullptr) << "the frame that installs the fonts draws with them";
  EXPECT_NE(h.log().find("kesmark-pane-search"), nullptr);
  ASSERT_TRUE(h.gui().repaint().deadline());
  EXPECT_EQ(*h.gui().repaint().deadline(), h.now());
  frame();
  EXPECT_NE(h.log().find("window-control-3"), nullptr);
}

TEST_F(ShowFrame, ADownloadAsksForNoFrameOfItsOwnButItsReportsDo) {
  start();
  frame();
  ASSERT_FALSE(app.apps.empty());
  const std::optional<double> idle = h.gui().repaint().deadline();
  // A download of a known size: what its card shows changes only with the next report, whose
  // event wakes the window; a frame in between would draw the same card again.
  app.apps.front().progress = native::DownloadProgress{native::ProgressStage::Downloading, 1000, 4000};
  frame();
  frame();
  EXPECT_EQ(h.gui().repaint().deadline(), idle) << "a running download asked for frames of its own";
  // Of an unknown size, its bar sweeps: that takes every frame.
  app.apps.front().progress = native::DownloadProgress{native::ProgressStage::Downloading, 1000, 0};
  frame();
  ASSERT_TRUE(h.gui().repaint().deadline());
  EXPECT_LE(*h.gui().repaint().deadline(), h.now() + 0.02);
}

// The colour ImGui draws plain text with in the last frame, as 0xRRGGBB.
std::uint32_t imgui_text_colour() {
  const ImVec4 c = ImGui::GetStyle().Colors[ImGuiCol_Text];
  const auto channel = [](float v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
  return channel(c.x) << 16 | channel(c.y) << 8 | channel(c.z);
}

TEST_F(ShowFrame, MatchSystemFollowsTheSystemsLookWhileItRuns) {
  app.settings.theme = ThemeChoice::System;
  platform.system_dark = true;
  start();
  frame();
  EXPECT_TRUE(h.gui().dark());
  EXPECT_EQ(imgui_text_colour(), 0xf2f1eeu) << "the dark theme's text";
  platform.system_dark = false;
  frame();
  EXPECT_FALSE(h.gui().dark());
  ASSERT_TRUE(h.gui().repaint().deadline());
  EXPECT_EQ(*h.gui().repaint().deadline(), h.now()) << "the toolkit's own widgets change in the next frame";
  frame();
  EXPECT_EQ(imgui_text_colour(), 0x101014u) << "the light theme's text, with no new install of the visuals";
  platform.system_dark = std::nullopt;
  frame();
  EXPECT_TRUE(h.gui().dark()) << "without a preference: the fallback";

  // A choice of the user's own is kept whatever the system says.
  app.settings.theme = ThemeChoice::Light;
  platform.system_dark = true;
  frame();
  frame();
  EXPECT_FALSE(h.gui().dark());
}

// Chinese or Japanese text in an interface whose language needs no CJK face (a query typed in
// English, an app's Japanese name in Arabic) brings the face in: a frame later it is drawn, not
// boxes, and the interface keeps its language.
TEST_F(ShowFrame, CjkTextBringsItsFaceInAnyInterfaceLanguage) {
  if (load_cjk_fonts(*language_by_code("ja"), inter_font_data()) == nullptr) {
    GTEST_SKIP() << "needs a CJK system font (fonts-noto-cjk)";
  }
  int installs = 0;
  setup.load_cjk_face = [](const LanguageCatalog& language) {
    return load_cjk_fonts(language, inter_font_data()) != nullptr;
  };
  setup.install_fonts = [&](const LanguageCatalog* cjk) {
    ++installs;
    install_fonts(h.engine(), cjk);
  };
  const bidi::FontId body = h.gui().style().font(TextStyle::Body);
  const auto drawn = [&](std::string_view text) {
    const auto block = h.engine().layout(text, body);
    return !block->glyphs.empty() && std::none_of(block->glyphs.begin(), block->glyphs.end(),
                                                  [](const ShapedGlyph& glyph) { return glyph.glyph == 0; });
  };
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    installs = 0;
    app.font_language = nullptr;
    install_fonts(h.engine(), nullptr, nullptr);
    app.settings.language = code;
    app.search_query.clear();
    start();
    frame();
    EXPECT_EQ(installs, 0) << "nothing asks for a CJK face yet";
    ASSERT_FALSE(drawn("写真")) << "no CJK face to begin with";
    h.engine().take_missing_cjk();        // the probe above is no text of the window's
    app.search_query = "写真エディター";  // typed in the pane's search field
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(installs, 1);
    EXPECT_TRUE(drawn(app.search_query)) << "the query is drawn by a face that has it";
    EXPECT_EQ(current_language().code, code) << "the interface keeps its language";
    EXPECT_NE(h.log().find("kesmark-pane-search"), nullptr);
  }
}

// A toast that arrives naming a Japanese app brings its face before its first drawing: no frame
// draws the name as boxes.
TEST_F(ShowFrame, AToastsJapaneseNameHasItsFaceInTheFrameThatFirstDrawsIt) {
  if (load_cjk_fonts(*language_by_code("ja"), inter_font_data()) == nullptr) {
    GTEST_SKIP() << "needs a CJK system font (fonts-noto-cjk)";
  }
  int installs = 0;
  setup.load_cjk_face = [](const LanguageCatalog& language) {
    return load_cjk_fonts(language, inter_font_data()) != nullptr;
  };
  setup.install_fonts = [&](const LanguageCatalog* cjk) {
    ++installs;
    install_fonts(h.engine(), cjk);
  };
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    installs = 0;
    app.font_language = nullptr;
    install_fonts(h.engine(), nullptr, nullptr);
    app.settings.language = code;
    app.toasts.clear();
    start();
    h.engine().take_missing_cjk();
    ASSERT_EQ(installs, 0);
    push_toast(app.toasts, h.now(), "1 new app: \u30ce\u30fc\u30c8\u5e33", false);
    frame();
    EXPECT_EQ(installs, 1) << "the face came with the toast";
    EXPECT_EQ(h.engine().take_missing_cjk(), CjkFontNeed::None) << "nothing was drawn without its face";
    ASSERT_FALSE(app.toasts.empty());
    EXPECT_NE(h.log().find("toast-" + std::to_string(app.toasts.back().id)), nullptr);
  }
}

// Until the first repository list has come the library and the pane list no app, so the
// built-in list never shows before the repository's; a refresh that ends without a list shows it.
TEST_F(ShowFrame, TheLibraryListsNoAppBeforeTheFirstCatalog) {
  const auto icons = [&] {
    std::vector<std::string> ids;
    for (const WidgetRecord& record : h.log().records()) {
      if (record.id.starts_with("icon-")) ids.push_back(record.id.substr(5));
    }
    return ids;
  };
  for (const bool listed : {true, false}) {
    SCOPED_TRACE(listed ? "a list comes" : "the refresh ends without one");
    testsupport::reset_profile_state();
    ASSERT_TRUE(model::set_base_profile(picture_profile()));
    setup.await_first_catalog = true;
    auto recording = std::make_unique<testsupport::RecordingBackend>();
    backend = recording.get();
    app = new_launcher_app(std::move(recording), default_settings(), setup);
    start();
    frame();
    EXPECT_TRUE(icons().empty()) << "no card before the first list";
    EXPECT_EQ(h.log().find("all"), nullptr) << "no row of the pane either";
    EXPECT_NE(h.log().find("kesmark-pane-search"), nullptr);
    if (listed) {
      std::vector<model::RepositoryProduct> products;
      for (const model::RepositoryProduct& product : model::builtin_catalog()) {
        if (product.id == "photo") products.push_back(product);
      }
      ASSERT_EQ(products.size(), 1u);
      handle_backend_event(app, h.now(),
                           native::event::RepositoriesRefreshed{std::make_shared<const native::RepositoryRefresh>(
                               native::RepositoryRefresh{app.settings.kesmark.repositories, products, {}, false})});
    } else {
      handle_backend_event(app, h.now(), native::event::RefreshFinished{std::nullopt, 1'700'000'000, 3});
    }
    frame();
    frame();
    if (listed) {
      EXPECT_EQ(icons(), std::vector<std::string>{"photo"});
    } else {
      EXPECT_GT(icons().size(), 1u) << "the profile's own list";
    }
    EXPECT_NE(h.log().find("all"), nullptr);
  }
}

TEST_F(ShowFrame, ReducedMotionOpensTheDrawerAtOnceAndItsPicturesAreAskedForOnce) {
  platform.reduce_motion = true;
  start();
  backend->take_requests();
  app.details_app = "photo";
  frame();
  EXPECT_EQ(app.drawer_app, "photo");
  EXPECT_EQ(sent(), (std::vector<std::string>{"FetchScreenshots:photo"}));
  EXPECT_TRUE(area_active("details-drawer"));
  const ImGuiWindow* drawer = ImGui::FindWindowByName("details-drawer");
  EXPECT_EQ(drawer->Pos.x, 1200.0f - 600.0f) << "fully open in the first frame";
  // Below the menu bar, which stays in reach, and above the status bar.
  const ImGuiWindow* menu = ImGui::FindWindowByName("kesmark-menu");
  ASSERT_NE(menu, nullptr);
  const float top = menu->Pos.y + menu->Size.y;
  EXPECT_GT(top, 48.0f);
  EXPECT_EQ(drawer->Pos.y, top);
  EXPECT_EQ(h.fill_colour({0, top, 1200, 766}), IM_COL32(0, 0, 0, 170)) << "the scrim at full strength";
  frame();
  EXPECT_TRUE(sent().empty()) << "pending pictures are not asked for again";

  // Closed and opened again after one picture failed: asked for once more.
  app.details_app.reset();
  frame();
  frame();
  EXPECT_FALSE(app.drawer_app);
  app.pictures[{"photo", "two"}] = picture::Failed{"no network"};
  app.details_app = "photo";
  frame();
  EXPECT_EQ(sent(), (std::vector<std::string>{"FetchScreenshots:photo"}));
}

TEST_F(ShowFrame, EscapeClosesTheLightboxThenTheDrawerAndNothingWhileADialogIsOpen) {
  platform.reduce_motion = true;
  start();
  app.details_app = "photo";
  frame();
  app.lightbox_open = true;
  frame();
  EXPECT_TRUE(area_active("details-lightbox"));
  tap(kRight);
  EXPECT_EQ(app.picture_index, 1u);
  app.dialog = dialog::About{};
  tap(kEscape);
  EXPECT_TRUE(app.lightbox_open) << "the dialog has the keyboard";
  app.dialog.reset();
  tap(kEscape);
  EXPECT_FALSE(app.lightbox_open);
  EXPECT_EQ(app.details_app, "photo");
  tap(kEscape);
  EXPECT_FALSE(app.details_app);
}

// The drawer's title and its Close button stay where they are while the wheel scrolls the rest of
// the drawer, in both directions of the interface.
TEST_F(ShowFrame, ScrollingTheDrawerKeepsItsTitleAndCloseInView) {
  platform.reduce_motion = true;
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    set_language(*language_by_code(code));
    start();
    app.details_app = "photo";
    frame();
    frame();
    const std::string close_id(tr("Close (Esc)"));
    const Rect close = h.log().find(close_id)->rect;
    const Rect icon = h.log().find("details-icon")->rect;
    const ImGuiWindow* drawer = ImGui::FindWindowByName("details-drawer");
    ASSERT_NE(drawer, nullptr);
    h.move_pointer({drawer->Pos.x + drawer->Size.x / 2, drawer->Pos.y + drawer->Size.y / 2});
    for (int notch = 0; notch < 3; ++notch) {
      ImGui::GetIO().MouseWheel = -1.0f;
      frame();
      ImGui::GetIO().MouseWheel = 0.0f;
      frame();
    }
    EXPECT_LT(h.log().find("details-icon")->rect.top, icon.top - 40.0f) << "the drawer scrolled";
    EXPECT_EQ(h.log().find(close_id)->rect, close) << "Close stays in view";
    EXPECT_NE(h.log().find(std::string(tr("App details"))), nullptr);
    EXPECT_GE(close.top, drawer->Pos.y);
    app.details_app.reset();
    frame();
    frame();
  }
}

// Tools › "This computer…" opens the settings at the computer's section, wherever the page was
// left; the gear opens it where it was.
TEST_F(ShowFrame, ThisComputerOpensTheSettingsAtItsSection) {
  app.computer_report = feed::Profile{};  // the section's rows, so that the page scrolls
  start();
  // The dialog's title: drawn after the toolbar's button of the same name.
  const auto settings_top = [&] {
    float bottom = 0.0f;
    for (const WidgetRecord& record : h.log().records()) {
      if (record.id == tr("Settings")) bottom = record.rect.bottom;
    }
    return bottom;
  };
  const auto computer_top = [&] { return h.log().find(std::string(tr("This computer")))->rect.top; };
  app.dialog = dialog::Settings{};
  for (int i = 0; i < 4; ++i) frame();
  ASSERT_NE(h.log().find(std::string(tr("This computer"))), nullptr);
  const float unscrolled = computer_top();
  EXPECT_GT(unscrolled, settings_top() + 300.0f) << "the page opens at its top";
  app.dialog.reset();
  frame();

  const auto click_record = [&](std::string_view text) {
    const WidgetRecord* record = h.log().find(text);
    ASSERT_NE(record, nullptr) << text;
    click(record->rect.centre());
    frame();
  };
  click_record("Tools");
  click_record("This computer\u2026");
  ASSERT_TRUE(app.dialog);
  for (int i = 0; i < 4; ++i) frame();
  // At the top of the page, or as near as the page's end lets it come.
  EXPECT_LT(computer_top(), unscrolled - 100.0f) << "the page scrolled to the computer's section";
  EXPECT_GE(computer_top(), settings_top());
  EXPECT_EQ(app.dialog, (std::optional<Dialog>{dialog::Settings{}})) << "asked once, done";
}

// Opened from the drawer, the lightbox takes focus and gives it back as it closes.
TEST_F(ShowFrame, TheLightboxTakesFocusFromTheDrawerAndGivesItBack) {
  platform.reduce_motion = true;
  start();
  app.details_app = "photo";
  for (int i = 0; i < 3; ++i) frame();
  const WidgetRecord* drawer_close = h.log().find("Close (Esc)");
  ASSERT_NE(drawer_close, nullptr);
  const std::uint64_t opener = drawer_close->uid;
  h.gui().request_focus(opener);
  frame();
  app.lightbox_open = true;
  for (int i = 0; i < 3; ++i) frame();
  const WidgetRecord* inside = h.log().focused();
  ASSERT_NE(inside, nullptr) << "nothing holds focus";
  EXPECT_TRUE(inside->id == "lightbox-close" || inside->id.starts_with("zoom-")) << inside->id << " holds focus";
  tap(kEscape);
  frame();
  EXPECT_FALSE(app.lightbox_open);
  EXPECT_EQ(h.gui().focused_uid(), opener) << "focus is back on the drawer's control";
}

TEST_F(ShowFrame, TheLightboxStepsThroughThePicturesAndABackgroundClickClosesIt) {
  platform.reduce_motion = true;
  start();
  app.details_app = "photo";
  frame();
  app.pictures[{"photo", "one"}] = picture::Failed{"no network"};
  app.lightbox_open = true;
  frame();
  const WidgetRecord placeholder = h.record("lightbox-placeholder");
  EXPECT_EQ(placeholder.tone, "backdrop");
  EXPECT_EQ(placeholder.rect, lightbox_box({0, 0, 1200, 800}));
  const Rect next = h.record("zoom-next").rect;
  EXPECT_EQ(next, lightbox_next_rect(lightbox_box({0, 0, 1200, 800})));
  click(next.centre());
  EXPECT_EQ(app.picture_index, 1u);
  EXPECT_TRUE(app.lightbox_open) << "the arrow's click is its own";
  click(h.record("zoom-prev").rect.centre());
  click(h.record("zoom-prev").rect.centre());
  EXPECT_EQ(app.picture_index, 2u) << "back past the first picture to the last";
  click({40, 400});
  EXPECT_FALSE(app.lightbox_open);
  EXPECT_EQ(app.details_app, "photo") << "only the lightbox closed";
}

TEST_F(ShowFrame, ToastsEndAtTheirExpiryAndAClickRemovesOne) {
  start();
  app.toasts = {{"Gone now", h.now() + 1.0 / 60.0, false, false, {}, 1},
                {"Stays", h.now() + 100, false, false, {}, 2},
                {"Click me", h.now() + 100, true, false, {}, 3}};
  frame();
  ASSERT_EQ(app.toasts.size(), 2u) << "a toast whose expiry equals the input time is gone in that frame";
  const ImGuiWindow* newest = ImGui::FindWindowByName("toast-3");
  ASSERT_NE(newest, nullptr);
  const Rect rect = Rect::from_min_size({newest->Pos.x, newest->Pos.y}, {newest->Size.x, newest->Size.y});
  EXPECT_EQ(rect.right, 1200.0f - 20.0f);
  EXPECT_EQ(rect.bottom, 800.0f - 46.0f);
  click(rect.centre());
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_EQ(app.toasts[0].text, "Stays");
}

TEST_F(ShowFrame, ALongToastIsTallEnoughForAllItsLines) {
  start();
  const std::string refusal = "Quill: the download doesn't match its published checksum, so it wasn't installed";
  app.toasts = {{"Short", h.now() + 100, false, false, {}, 1}, {refusal, h.now() + 100, true, false, {}, 2}};
  frame();
  const ImGuiWindow* short_one = ImGui::FindWindowByName("toast-1");
  const ImGuiWindow* long_one = ImGui::FindWindowByName("toast-2");
  ASSERT_NE(short_one, nullptr);
  ASSERT_NE(long_one, nullptr);
  EXPECT_GT(long_one->Size.y, short_one->Size.y) << "the wrapped message has more lines";
  EXPECT_EQ(long_one->Pos.y + long_one->Size.y, 800.0f - 46.0f) << "the newest toast sits at the bottom";
  EXPECT_EQ(h.record("toast-2").text, refusal);
}

TEST_F(ShowFrame, TheBorderResizesFromItsZonesUnlessTheWindowIsMaximised) {
  start();
  h.move_pointer({10, 3});
  frame();
  h.set_primary(true);
  frame();
  EXPECT_EQ(h.gui().viewport().take(),
            (std::vector<ViewportCommand>{{ViewportCommand::Kind::StartResize, {true, true, false, false}}}));
  h.set_primary(false);
  frame();
  h.gui().viewport().state.maximised = true;
  h.set_primary(true);
  frame();
  EXPECT_TRUE(h.gui().viewport().take().empty());
}

// The pane as the frame hosts it: 8 pt below the panel's top, and in Arabic its column is flush
// with the panel's end edge.
TEST_F(ShowFrame, TheNavigationPaneStartsEightPointsDownAndFollowsTheLanguagesEdge) {
  start();
  frame();
  const ImGuiWindow* pane = ImGui::FindWindowByName("kesmark-navigation");
  ASSERT_NE(pane, nullptr);
  // The 8 pt space is one item of the panel's layout: the item spacing follows it.
  const float top_space = 8.0f + h.gui().style().spacing.item_spacing.y;
  const WidgetRecord heading = h.record("Apps");
  EXPECT_FLOAT_EQ(heading.rect.top - pane->DC.CursorStartPos.y, top_space);
  EXPECT_LT(heading.rect.left, pane->Pos.x + pane->Size.x / 2) << "left to right in English";

  app.settings.language = "ar";
  for (int i = 0; i < 3; ++i) frame();
  const ImGuiWindow* arabic = ImGui::FindWindowByName("kesmark-navigation");
  const WidgetRecord* heading_ar = h.log().find(tr("Apps"));
  ASSERT_NE(heading_ar, nullptr);
  EXPECT_GT(arabic->Pos.x, 600.0f) << "the pane moves to the right side";
  EXPECT_NEAR(heading_ar->rect.right, arabic->DC.CursorStartPos.x + arabic->ContentRegionRect.GetWidth(), 1.0f);
  EXPECT_FLOAT_EQ(heading_ar->rect.top - arabic->DC.CursorStartPos.y, top_space);
}

// Under a profile without the catalog override the full header carries the settings and update
// buttons as the header's icon buttons, with their glyphs; the update one is busy while a
// refresh runs.
TEST_F(ShowFrame, TheFullHeadersButtonsShowTheirGlyphs) {
  model::BrandProfile plain = picture_profile();
  plain.catalog_override = false;
  testsupport::reset_profile_state();
  ASSERT_TRUE(model::set_base_profile(plain));
  app.profile = model::active_profile();
  start();
  const WidgetRecord settings = h.record("Settings");
  EXPECT_EQ(settings.text, "\u2699");
  EXPECT_EQ(settings.tone, "icon");
  EXPECT_EQ(h.record("Check for updates").text, "\u27F3");
  click(settings.rect.centre());
  EXPECT_TRUE(app.dialog && std::holds_alternative<dialog::Settings>(*app.dialog));
  app.dialog.reset();
  app.refresh_running = true;
  frame();
  EXPECT_EQ(h.record("Check for updates").tone, "busy");
}

// Where nothing can be installed the window offers no install: the cards offer the download, and
// the status bar names downloads, not installs.
TEST_F(ShowFrame, WithoutInstallsTheCardsOfferDownloadsAndTheStatusBarSaysSo) {
  for (const bool supported : {true, false}) {
    SCOPED_TRACE(supported ? "installs supported" : "no installs");
    auto recording = std::make_unique<testsupport::RecordingBackend>();
    recording->facts.installs_supported = supported;
    backend = recording.get();
    app = new_launcher_app(std::move(recording), default_settings(), setup);
    app.settings.kesmark.navigation_visible = false;
    for (AppRow& row : app.apps) {
      row.install_state_known = true;
      row.check = native::CheckFound{testing::release_with("1.0.0", {row.id() + "-1.0.0-windows-x64.msi"})};
    }
    start();
    frame();
    EXPECT_EQ(h.log().find("Installing for Windows x64") != nullptr, supported);
    EXPECT_EQ(h.log().find("Downloads for Windows x64") != nullptr, !supported);
    EXPECT_EQ(h.log().find_label("Install") != nullptr || h.log().find("Install") != nullptr, supported);
    EXPECT_EQ(h.log().find("Download for Windows") != nullptr, !supported);
  }
}

// Labels keep their laid-out text from frame to frame: once the window settles, a frame that
// shows the same texts lays none out again, in the grid and in the table, in English and Arabic;
// once a query is typed and the library has settled around its results, the same holds again.
TEST_F(ShowFrame, AnUnchangedFrameLaysNoLabelOutAgain) {
  for (const char* language : {"en", "ar"}) {
    for (const ViewMode view : {ViewMode::Grid, ViewMode::Table}) {
      SCOPED_TRACE(std::string(language) + (view == ViewMode::Grid ? " grid" : " table"));
      app.settings.language = language;
      app.settings.view = view;
      app.search_query.clear();
      for (int i = 0; i < 4; ++i) frame();
      const TextHandles& handles = h.gui().text_handles();
      EXPECT_GT(handles.handles(), 40u) << "the window's labels keep handles";
      const std::uint64_t settled = handles.layouts();
      frame();
      frame();
      EXPECT_EQ(handles.layouts(), settled);

      app.search_query = "photo";
      frame();
      EXPECT_GT(handles.layouts(), settled);
      // The library settles in the frame after, which fits its panels to the shorter content.
      frame();
      const std::uint64_t typed = handles.layouts();
      frame();
      frame();
      EXPECT_EQ(handles.layouts(), typed);
    }
  }
}

// The open drawer's scrim dims every row of the navigation pane, down to the last one, which runs
// beside the status bar in a low window: every part of each row in sight lies under the scrim, and
// nothing but the drawer is drawn over it afterwards; at any size and scale, in both directions.
TEST_F(ShowFrame, TheDetailsScrimDimsEveryRowOfTheNavigationPane) {
  platform.reduce_motion = true;
  struct Window {
    Vec2 size;
    float scale;
  };
  const auto rect_of = [](const ImGuiWindow* w) {
    return Rect::from_min_size({w->Pos.x, w->Pos.y}, {w->Size.x, w->Size.y});
  };
  for (const Window window : {Window{{1200, 800}, 1.0f}, Window{{900, 520}, 1.5f}, Window{{700, 400}, 2.0f}}) {
    for (const std::string language : {"en", "ar"}) {
      SCOPED_TRACE(language + ", " + std::to_string(window.size.y) + " high at " + std::to_string(window.scale));
      ImGui::GetIO().DisplaySize = ImVec2(window.size.x, window.size.y);
      h.gui().set_display_scale(window.scale);
      app.settings.language = language;
      app.details_app.reset();
      start();
      app.details_app = "photo";
      for (int i = 0; i < 3; ++i) frame();
      const ImDrawData* data = ImGui::GetDrawData();
      std::vector<Rect> scrims;
      std::vector<const ImDrawList*> scrim_lists;
      int first_scrim = -1;
      for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        const std::string_view owner = list->_OwnerName != nullptr ? list->_OwnerName : "";
        if (!owner.starts_with("details-scrim")) continue;
        if (first_scrim < 0) first_scrim = l;
        scrims.push_back(rect_of(ImGui::FindWindowByName(list->_OwnerName)));
        scrim_lists.push_back(list);
      }
      ASSERT_GE(first_scrim, 0) << "the scrim is drawn";
      const Rect pane = rect_of(ImGui::FindWindowByName("kesmark-navigation"));
      // The drawer lies above the scrim, over the pane's rows in Arabic.
      const Rect drawer = rect_of(ImGui::FindWindowByName("details-drawer"));
      const auto dimmed = [&](Vec2 at) {
        return std::any_of(scrims.begin(), scrims.end(), [&](const Rect& s) { return s.contains(at); });
      };
      int rows = 0;
      for (const WidgetRecord& row : h.log().records()) {
        if (row.role != WidgetRole::SelectableItem || !pane.contains(row.rect.centre())) continue;
        ++rows;
        // What is in sight of it: the pane cuts off a row at its foot.
        const Rect r =
            Rect{row.rect.left, row.rect.top, row.rect.right, std::min(row.rect.bottom, pane.bottom)}.expand(-0.5f);
        for (const Vec2 corner : {r.min(), r.max(), Vec2{r.left, r.bottom}, Vec2{r.right, r.top}}) {
          EXPECT_TRUE(dimmed(corner) || drawer.contains(corner))
              << row.id << " is not dimmed at " << corner.x << ", " << corner.y;
        }
        for (int l = first_scrim + 1; l < data->CmdListsCount; ++l) {
          const ImDrawList* list = data->CmdLists[l];
          // The drawer (with the part of it that scrolls, a window of its own) and its shadow lie
          // above the scrim.
          const std::string_view list_owner = list->_OwnerName != nullptr ? list->_OwnerName : "";
          if (std::find(scrim_lists.begin(), scrim_lists.end(), list) != scrim_lists.end() ||
              list_owner == "details-drawer" || list_owner.starts_with("details-drawer/")) {
            continue;
          }
          const bool over = std::any_of(list->VtxBuffer.begin(), list->VtxBuffer.end(), [&](const ImDrawVert& v) {
            return r.contains({v.pos.x, v.pos.y});
          });
          EXPECT_FALSE(over) << row.id << " is drawn over the scrim by "
                             << (list->_OwnerName != nullptr ? list->_OwnerName : "?");
        }
      }
      EXPECT_GE(rows, 3) << "the navigation pane's rows";
    }
  }
}

}  // namespace
}  // namespace tolvane::ui
