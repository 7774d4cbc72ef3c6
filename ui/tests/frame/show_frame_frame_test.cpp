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
#include "testsupport/recording_backend.h"
#include "testsupport/recording_platform.h"
#include "ui/app/frame_geometry.h"
#include "ui/app/launcher_app.h"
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
          // The drawer and its shadow lie above the scrim.
          if (std::find(scrim_lists.begin(), scrim_lists.end(), list) != scrim_lists.end() ||
              list == ImGui::FindWindowByName("details-drawer")->DrawList) {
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
