// Cards and list rows with long texts in headless frames: the action buttons stay inside their
// column and the window whatever the language, a label that does not fit is cut with "…" (whole
// in its record), and a long product name is cut inside its card.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../model/library_rows.h"
#include "headless_frame.h"
#include "painted_glyphs.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/views/library/library_view.h"
#include "ui/widgets/text_fit_model.h"
#include "ui/widgets/text_format.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;
using testing::RowOf;

constexpr float kWindowWidth = 1120.0f;
constexpr std::string_view kLongName = "Ledger Accounting Professional Suite";
constexpr std::string_view kLongVersion = "12.40.7-preview.20261217+nightly.build.4711";

class CardFitFrames : public testing::AppTest {
 protected:
  void TearDown() override {
    set_language(kLanguages[0]);
    testing::AppTest::TearDown();
  }
  // A catalog library of two apps, the first with a long name and an update to a long version.
  void use_long_library() {
    static std::vector<std::unique_ptr<model::BrandProfile>> profiles;  // kept: rows point into them
    auto profile = std::make_unique<model::BrandProfile>(testing::library_profile(2, true));
    profile->apps[0].name = std::string(kLongName);
    ASSERT_TRUE(model::set_base_profile(*profile));
    profiles.push_back(std::move(profile));
    app.emplace(make_app());
    for (AppRow& row : app->apps) row.install_state_known = true;
    app->apps[0] = RowOf(*app->apps[0].app).found(std::string(kLongVersion)).at("1.0.0");
    app->apps[1] = RowOf(*app->apps[1].app).found("1.0.0");
  }
  void draw() {
    for (int i = 0; i < 4; ++i) h.frame([&](Ui& ui) { library_view(ui, *app, palette_for(true).text_muted); });
  }
  std::vector<WidgetRecord> all_of(std::string_view id) const {
    std::vector<WidgetRecord> found;
    for (const WidgetRecord& record : h.log().records()) {
      if (record.id == id) found.push_back(record);
    }
    return found;
  }

  HeadlessFrame h{{kWindowWidth, 760.0f}};
  std::optional<LauncherApp> app;
};

bool ends_with_ellipsis(std::string_view text) { return text.ends_with(kEllipsis); }

TEST_F(CardFitFrames, ActionButtonsStayInTheirColumnInEveryLanguageAndLayout) {
  use_long_library();
  for (const char* code : {"en", "ar", "de"}) {
    set_language(*language_by_code(code));
    const bool rtl = std::string_view(code) == "ar";
    const std::string update = fill_placeholders(tr("Update to {v}"), {{"v", std::string(kLongVersion)}});
    for (const ViewMode view : {ViewMode::Grid, ViewMode::Table}) {
      SCOPED_TRACE(std::string(code) + (view == ViewMode::Grid ? " grid" : " list"));
      app->settings.view = view;
      draw();
      const WidgetRecord button = h.record(update);
      const std::vector<WidgetRecord> menus = all_of("card-menu-button");
      ASSERT_EQ(menus.size(), 2u);
      // The first app's menu follows its button on its line: the one nearest to it.
      const WidgetRecord* menu = nullptr;
      const auto distance = [&](const WidgetRecord& m) { return std::abs(m.rect.centre().x - button.rect.centre().x); };
      for (const WidgetRecord& m : menus) {
        if (m.rect.centre().y < button.rect.top || m.rect.centre().y > button.rect.bottom) continue;
        if (menu == nullptr || distance(m) < distance(*menu)) menu = &m;
      }
      ASSERT_NE(menu, nullptr);
      EXPECT_GE(menu->rect.left, 0.0f) << "the menu within the window";
      EXPECT_LE(menu->rect.right, kWindowWidth);
      EXPECT_GE(button.rect.left, 0.0f);
      EXPECT_LE(button.rect.right, kWindowWidth);
      if (rtl) {
        EXPECT_LE(menu->rect.right, button.rect.left) << "the menu after the button, to its left";
      } else {
        EXPECT_GE(menu->rect.left, button.rect.right) << "the menu after the button";
      }
      EXPECT_TRUE(ends_with_ellipsis(button.text)) << button.text;
      EXPECT_EQ(button.label, fill_placeholders(tr("Update {name} to {version}"),
                                                {{"name", kLongName}, {"version", std::string(kLongVersion)}}))
          << "the whole text, with its app, for screen readers";
      if (view == ViewMode::Grid) {
        const Rect card = h.record("card-openapp01").rect;
        EXPECT_TRUE(card.contains(button.rect.min()) && card.contains(button.rect.max())) << "inside the card";
        EXPECT_TRUE(card.contains(menu->rect.min()) && card.contains(menu->rect.max())) << "inside the card";
        const WidgetRecord name = h.record(kLongName);
        EXPECT_TRUE(ends_with_ellipsis(name.text)) << name.text;
        EXPECT_GE(name.rect.left, card.left + 20.0f - 0.5f) << "within the card's margins";
        EXPECT_LE(name.rect.right, card.right - 20.0f + 0.5f);
      }
      // A label that fits is whole.
      EXPECT_EQ(h.record(tr("Install")).text, tr("Install"));
    }
  }
}

// In the Arabic interface a button's label reads right to left, as the labels above it do: the
// version that ends "التحديث إلى 2.5.0" stands at the button's left end.
TEST_F(CardFitFrames, ArabicButtonLabelsReadRightToLeft) {
  use_long_library();
  app->apps[0] = RowOf(*app->apps[0].app).found("2.5.0").at("1.0.0");
  set_language(*language_by_code("ar"));
  app->settings.view = ViewMode::Grid;
  draw();
  const WidgetRecord button = h.record(fill_placeholders(tr("Update to {v}"), {{"v", "2.5.0"}}));
  const std::vector<testing::PaintedImage> glyphs = testing::painted_images_in(button.rect);
  ASSERT_GT(glyphs.size(), 8u);
  const bidi::FontId font = button_label_format().font;
  std::optional<float> two;
  for (const testing::PaintedImage& glyph : glyphs) {
    if (testing::shows(h, glyph, "2", font)) two = glyph.rect.left;
  }
  ASSERT_TRUE(two) << "the version's first digit is drawn";
  EXPECT_EQ(*two, glyphs.front().rect.left) << "the version comes first from the left, before the Arabic words";
}

TEST_F(CardFitFrames, ACutLabelStillSendsItsRequest) {
  use_long_library();
  app->settings.view = ViewMode::Grid;
  draw();
  const std::string update = fill_placeholders(tr("Update to {v}"), {{"v", std::string(kLongVersion)}});
  const auto frame = [&](Ui& ui) { library_view(ui, *app, palette_for(true).text_muted); };
  h.click(h.record(update).rect, frame);
  EXPECT_EQ(sent(), std::vector<std::string>{"Install:app01"});
}

}  // namespace
}  // namespace tolvane::ui
