// Dialogs reached through the whole frame as a user reaches them: Help › About (its page and its
// emblem start over each time), the release notes' product page in Arabic, and the add-repository
// window, whose popup frame holds all of its content at the window's smallest size.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../model/app_test_fixture.h"
#include "headless_frame.h"
#include "imgui.h"
#include "model/brand_profile.h"
#include "testsupport/recording_platform.h"
#include "ui/app/launcher_app.h"
#include "ui/details/details_drawer_model.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/kes_repositories/add_repository_model.h"
#include "ui/views/frame/show_frame.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;

constexpr int kEscape = 256;  // GLFW's key code, as the headless frame maps it

class FrameDialogs : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Settings settings = default_settings();
    settings.kesmark.automatic_checks = AutoCheck::Off;
    settings.theme = ThemeChoice::Dark;
    app.emplace(make_app(settings, no_environment()));
    hooks = platform.hooks();
  }
  void TearDown() override {
    set_language(kLanguages[0]);
    AppTest::TearDown();
  }

  void frame() {
    h->frame_gui([&](Gui& gui) { show_frame(*app, gui, hooks, setup); });
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) frame();
  }
  const WidgetRecord* find(std::string_view id) const {
    const WidgetRecord* record = h->log().find(id);
    return record != nullptr ? record : h->log().find_label(id);
  }
  void click(std::string_view id) {
    const WidgetRecord* record = find(id);
    ASSERT_NE(record, nullptr) << "no widget " << id;
    h->click_at(record->rect.centre(), [&] { frame(); });
    frame();
  }
  // Opens the menu by its title and clicks the entry, as a user does.
  void choose(std::string_view menu, std::string_view entry) {
    click(menu);
    click(entry);
  }

  // The emblem's first piece is filled (its fill is the piece colour faded by 0.86 in the dark
  // theme; the outline's 0.95 and the sweep's at most 0.8 differ).
  static bool emblem_filled() {
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
        const int r = static_cast<int>(v.col >> IM_COL32_R_SHIFT & 0xFF);
        const int g = static_cast<int>(v.col >> IM_COL32_G_SHIFT & 0xFF);
        const int b = static_cast<int>(v.col >> IM_COL32_B_SHIFT & 0xFF);
        const int a = static_cast<int>(v.col >> IM_COL32_A_SHIFT & 0xFF);
        if (std::abs(r - 0x4f) <= 2 && std::abs(g - 0x46) <= 2 && std::abs(b - 0xe5) <= 2 && a >= 205 && a <= 230) {
          return true;
        }
      }
    }
    return false;
  }

  std::optional<HeadlessFrame> h{std::in_place, Vec2{1200.0f, 800.0f}};
  testsupport::RecordingPlatform platform;
  PlatformHooks hooks;
  LauncherSetup setup = no_environment();
  std::optional<LauncherApp> app;
};

TEST_F(FrameDialogs, HelpAboutOpensTheAboutPageAndReplaysTheEmblem) {
  frames(3);
  choose("Help", "About Tolvane");
  frames(5);
  ASSERT_NE(find("Open-source licences"), nullptr) << "the about page";
  EXPECT_FALSE(emblem_filled()) << "the opening animation has just begun";
  frames(120);
  EXPECT_TRUE(emblem_filled()) << "two seconds later the pieces are filled";
  click("Open-source licences");
  ASSERT_NE(find("Back to About"), nullptr);
  h->tap_key(kEscape);
  frames(5);
  EXPECT_FALSE(app->dialog) << "Escape closed it";

  choose("Help", "About Tolvane");
  frames(5);
  EXPECT_NE(find("Open-source licences"), nullptr) << "reopened on the about page";
  EXPECT_EQ(find("Back to About"), nullptr);
  EXPECT_FALSE(emblem_filled()) << "the animation starts over";
}

TEST_F(FrameDialogs, TheReleaseNotesProductPageOpensInArabic) {
  app->settings.language = "ar";
  const std::string id = app->apps[0].id();
  app->apps[0].check = native::CheckFound{testing::release_with("2.0.0")};
  frames(3);
  app->dialog = dialog::ReleaseNotes{id};
  frames(5);
  // The dialog's link, drawn over the library's cards that hold one each.
  const std::string link(tr_in(*language_by_code("ar"), "Product page").value_or("Product page"));
  const WidgetRecord* in_dialog = nullptr;
  for (const WidgetRecord& record : h->log().records()) {
    if (record.id == link) in_dialog = &record;
  }
  ASSERT_NE(in_dialog, nullptr);
  h->click_at(in_dialog->rect.centre(), [&] { frame(); });
  frame();
  const std::string page = localized_product_page(*model::active_profile(), id, "ar").value();
  EXPECT_NE(page.find("/ar/"), std::string::npos) << page;
  EXPECT_EQ(h->opened_urls, std::vector<std::string>{page});
}

// The result view with the refusal of a sixteenth repository is the window's tallest content.
TEST_F(FrameDialogs, TheAddRepositoryWindowHoldsItsCancelButtonAtTheSmallestWindowSize) {
  h.reset();
  h.emplace(Vec2{720.0f, 500.0f});
  AddRepositoryState state = fresh_add_repository_state();
  feed::RepositoryConfig verified;
  verified.id = "extra";
  verified.name = {"Extra apps", "تطبيقات إضافية"};
  verified.url = "https://repo.example.test/extra/repository.json";
  verified.public_key = "MCowBQYDK2VwAyEAx1x9Gf5Q0kQ2l1yq0n0dAqH1m3f6t9ZbVt0l2g0Q8cE=";
  verified.product_count = 12;
  state.result = verified;
  state.error =
      std::string(tr("Tolvane keeps at most 15 repositories besides the built-in one. Remove one to add another."));
  app->memory.add_repository = state;
  frames(4);
  const WidgetRecord* cancel = find("Cancel");
  ASSERT_NE(cancel, nullptr);
  const Rect screen{0.0f, 0.0f, 720.0f, 500.0f};
  EXPECT_TRUE(screen.contains(cancel->rect.min()) && screen.contains(cancel->rect.max() - Vec2{1.0f, 1.0f}))
      << "Cancel lies inside the window";
  const WidgetRecord* add = find("Add repository");
  ASSERT_NE(add, nullptr);
  EXPECT_LE(add->rect.right, 720.0f);
  click("Cancel");
  EXPECT_FALSE(app->memory.add_repository->open) << "a click on Cancel closes the window";
}

}  // namespace
}  // namespace tolvane::ui
