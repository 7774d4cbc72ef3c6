// Keyboard focus through a library taller than the window, in headless frames of the whole
// program: Tab and Shift+Tab reach every card, list row and table row in reading order, the
// grid's Up and Down arrows every row of cards, and focus arriving on one scrolls it wholly into
// view, in English and in Arabic (mirrored).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../model/library_rows.h"
#include "headless_frame.h"
#include "imgui_internal.h"
#include "testsupport/recording_platform.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/views/frame/show_frame.h"
#include "ui/views/library/cards_grid_model.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;
using testing::LibraryTest;

constexpr int kTab = 258;
constexpr int kDown = 264;
constexpr int kUp = 265;
constexpr std::size_t kApps = 40;

// One way of showing the library: the feed's grid and table, a catalog's list.
struct Shape {
  const char* name;
  bool catalog;
  ViewMode view;
};
constexpr Shape kShapes[] = {
    {"grid", false, ViewMode::Grid},
    {"table", false, ViewMode::Table},
    {"list", true, ViewMode::Table},
};

class LibraryFocus : public LibraryTest {
 protected:
  // A fresh window (no focus yet) on a library of kApps apps shown in `shape`.
  void open(const Shape& shape, const std::string& language) {
    h.reset();
    h.emplace(Vec2{1200.0f, 800.0f});
    testsupport::reset_profile_state();
    set_language(*language_by_code(language));
    use_library(kApps, shape.catalog);
    shape_ = shape;
    app->settings.language = language;
    app->settings.view = shape.view;
    platform.reduce_motion = true;
    hooks = platform.hooks();
    setup = no_environment();
    settle();
  }
  void TearDown() override {
    set_language(kLanguages[0]);
    LibraryTest::TearDown();
  }
  void frame() {
    h->frame_gui([&](Gui& gui) { show_frame(*app, gui, hooks, setup); });
  }
  void settle() {
    for (int i = 0; i < 4; ++i) frame();
  }
  void tap(int key, bool shift = false) {
    ImGui::GetIO().KeyShift = shift;
    h->tap_key(key);
    frame();
    ImGui::GetIO().KeyShift = false;
    settle();
  }
  const WidgetRecord* focused() const { return h->log().focused(); }
  // One notch of the mouse wheel over the library: up (towards the top) or down.
  void wheel(bool up) {
    h->move_pointer(library_in_sight().centre());
    ImGui::GetIO().MouseWheel = up ? 1.0f : -1.0f;
    frame();
    ImGui::GetIO().MouseWheel = 0.0f;
    settle();
  }

  // The app whose card, list row or table row `record` opens, by its place in the library.
  std::optional<std::size_t> item_of(const WidgetRecord& record) {
    for (std::size_t i = 0; i < kApps; ++i) {
      const std::string id = row(i).id();
      const bool opens = shape_.view == ViewMode::Grid ? record.id == "card-open" + id
                         : shape_.catalog
                             ? record.label == fill_placeholders(tr("{name} details"), {{"name", app_at(i).name}})
                             : record.id == "open-" + id;
      if (opens) return i;
    }
    return std::nullopt;
  }
  // The library's scrolling body: of the scrolling areas shown, the one with the tallest content
  // (a child window is named by its id's number, not its name).
  const ImGuiWindow& library_body() const {
    const ImGuiWindow* body = nullptr;
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
      if (!w->Active || (w->Flags & ImGuiWindowFlags_ChildWindow) == 0) continue;
      if (body == nullptr || w->ContentSize.y > body->ContentSize.y) body = w;
    }
    EXPECT_NE(body, nullptr) << "no library body";
    return body != nullptr ? *body : *ImGui::GetCurrentContext()->Windows[0];
  }
  Rect library_in_sight() const {
    const ImRect clip = library_body().InnerClipRect;
    return {clip.Min.x, clip.Min.y, clip.Max.x, clip.Max.y};
  }
  bool wholly_in_sight(const Rect& r) const {
    const Rect sight = library_in_sight();
    return r.left >= sight.left && r.right <= sight.right && r.top >= sight.top && r.bottom <= sight.bottom;
  }
  // Presses `key` until focus has come to `count` items of the library (or `limit` presses), and
  // checks each one as it arrives: it lies wholly in sight once focus is on it. The items met, in
  // the order they were met.
  std::vector<std::size_t> walk(int key, bool shift, std::size_t count, int limit) {
    std::vector<std::size_t> met;
    for (int i = 0; i < limit && met.size() < count; ++i) {
      tap(key, shift);
      const WidgetRecord* now = focused();
      if (now == nullptr) continue;
      const std::optional<std::size_t> item = item_of(*now);
      if (!item || (!met.empty() && met.back() == *item)) continue;
      met.push_back(*item);
      EXPECT_TRUE(wholly_in_sight(now->rect))
          << row(*item).id() << " took focus out of sight: " << now->rect.top << " to " << now->rect.bottom << ", "
          << library_in_sight().top << " to " << library_in_sight().bottom << " in sight";
    }
    return met;
  }

  std::optional<HeadlessFrame> h;
  testsupport::RecordingPlatform platform;
  PlatformHooks hooks;
  LauncherSetup setup;
  Shape shape_{};
};

// The places from `first` to `last`, `step` apart, either way.
std::vector<std::size_t> from_to(std::size_t first, std::size_t last, std::size_t step = 1) {
  std::vector<std::size_t> items;
  const auto d = static_cast<long>(step);
  for (auto i = static_cast<long>(first); first <= last ? i <= static_cast<long>(last) : i >= static_cast<long>(last);
       i += first <= last ? d : -d) {
    items.push_back(static_cast<std::size_t>(i));
  }
  return items;
}

// From the window's top Tab comes to every app in the library's order, down past the first
// screenful, each scrolled wholly into sight as focus arrives; on past the last app and round the
// window it comes back to the first, wherever the view stands; Shift+Tab enters the library at
// the last app and goes back up past the top of the view to the first.
TEST_F(LibraryFocus, TabAndShiftTabReachEveryCardAndRowOfALongLibraryAndScrollEachIntoSight) {
  for (const Shape& shape : kShapes) {
    for (const std::string language : {"en", "ar"}) {
      SCOPED_TRACE(std::string(shape.name) + ", " + language);
      open(shape, language);
      ASSERT_GT(library_body().ContentSize.y, 3 * library_in_sight().height()) << "a library of several screenfuls";
      EXPECT_EQ(walk(kTab, false, kApps, 400), from_to(0, kApps - 1)) << "Tab, down the library";
      EXPECT_EQ(walk(kTab, false, 1, 100), from_to(0, 0))
          << "Tab, round the window from the last app to the first, far above the view";
      EXPECT_EQ(walk(kTab, true, kApps, 800), from_to(kApps - 1, 0))
          << "Shift+Tab, round the window from the first app to the last, far below the view, and back up";
    }
  }
}

// The grid's arrows move by rows of cards down to the last row and back up to the first, each
// card in sight as it takes focus; the columns stay, mirrored in Arabic. After the wheel has left
// the focused card's row partly out of sight, the arrows still go on to the row beyond it.
TEST_F(LibraryFocus, TheGridsArrowsReachEveryRowOfCardsAndScrollEachIntoSight) {
  for (const std::string language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    open(kShapes[0], language);
    const GridGeometry grid = grid_geometry(library_in_sight().width(), kApps, false);
    ASSERT_GE(grid.columns, 2u);
    ASSERT_GT(static_cast<float>(grid.rows) * grid.card_height, 2 * library_in_sight().height());
    ASSERT_EQ((kApps - 1) % grid.columns, 0u) << "the last card stands in the first column";
    // To the first card by Tab, then down its column, the start edge's, to the last card.
    ASSERT_EQ(walk(kTab, false, 1, 200), from_to(0, 0));
    const float column = focused()->rect.centre().x;
    EXPECT_EQ(language == "ar", h->record("card-open" + row(1).id()).rect.centre().x < column)
        << "the second card stands on the first one's end side";
    const int presses = 2 * static_cast<int>(grid.rows);
    EXPECT_EQ(walk(kDown, false, grid.rows, presses), from_to(grid.columns, kApps - 1, grid.columns));
    EXPECT_EQ(focused()->rect.centre().x, column);
    EXPECT_EQ(walk(kUp, false, grid.rows, presses), from_to(kApps - 1 - grid.columns, 0, grid.columns));

    // Down to the fifth row, whose card the wheel then scrolls partly out at the bottom; Down
    // from it still goes to the row below, and Up likewise once it is cut off at the top.
    ASSERT_EQ(walk(kDown, false, 4, presses), from_to(grid.columns, 4 * grid.columns, grid.columns));
    wheel(true);
    Rect cut = focused()->rect;
    ASSERT_TRUE(cut.top < library_in_sight().bottom && cut.bottom > library_in_sight().bottom + 20.0f)
        << "the wheel leaves the focused card partly in sight at the bottom";
    EXPECT_EQ(walk(kDown, false, 1, 2), from_to(5 * grid.columns, 5 * grid.columns));
    for (int i = 0; i < 12 && focused()->rect.top > library_in_sight().top - 20.0f; ++i) wheel(false);
    cut = focused()->rect;
    ASSERT_TRUE(cut.bottom > library_in_sight().top && cut.top < library_in_sight().top - 20.0f)
        << "the wheel leaves the focused card partly in sight at the top";
    EXPECT_EQ(walk(kUp, false, 1, 2), from_to(4 * grid.columns, 4 * grid.columns));
  }
}

}  // namespace
}  // namespace tolvane::ui
