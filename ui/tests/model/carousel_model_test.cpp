// The placeholder's message, colours and wrap width, and the carousel arrow's look and chevron.

#include <gtest/gtest.h>

#include "ui/i18n/translation_catalog.h"
#include "ui/widgets/carousel_model.h"

namespace tolvane::ui {
namespace {

// Checks the small functions behind the picture carousel: which message a placeholder shows, its
// colours and text placement, and the arrow button's colours and chevron points. Their input is an
// optional failure text, a palette with a flag, or a rectangle, so no carousel is built. The
// language is the one piece of shared state, and the test that changes it restores it.
TEST(CarouselModel, PlaceholderMessageFollowsTheFailureEvenWhenEmpty) {
  EXPECT_EQ(placeholder_message(std::nullopt), "Loading pictures…");
  EXPECT_EQ(placeholder_message(std::string("HTTP 404")),
            "Pictures couldn't be loaded. Reopen this page to try again.");
  // Having a failure decides, not its text, so an empty reason must not read as still loading.
  EXPECT_EQ(placeholder_message(std::string()), "Pictures couldn't be loaded. Reopen this page to try again.");
  set_language(*language_by_code("de"));
  EXPECT_NE(placeholder_message(std::nullopt), "Loading pictures…");
  set_language(kLanguages[0]);
}

TEST(CarouselModel, PlaceholderLooksAndWrapWidth) {
  const PlaceholderLook page = placeholder_look(kLightPalette, false);
  EXPECT_EQ(page.fill, kLightPalette.sunken);
  EXPECT_EQ(page.text, kLightPalette.text_faint);
  const PlaceholderLook backdrop = placeholder_look(kLightPalette, true);
  EXPECT_EQ(backdrop.fill, 0x0e0e0e0eu);
  EXPECT_EQ(backdrop.text, 0xbebebebeu);
  // The box width less 32, and at least 1: 400 gives 368, 33 gives 1, and 0 would give -32 but is
  // raised to 1.
  EXPECT_EQ(placeholder_wrap_width({0, 0, 400, 250}), 368.0f);
  EXPECT_EQ(placeholder_wrap_width({0, 0, 33, 20}), 1.0f);
  EXPECT_EQ(placeholder_wrap_width({0, 0, 0, 0}), 1.0f);
  // Text taller than its box is still centred, so y goes negative: (20 - 40) / 2 = -10.
  EXPECT_EQ(centred_text_origin({0, 0, 33, 20}, {1, 40}), (Vec2{16, -10}));
}

TEST(CarouselModel, ArrowColoursSwapWhileHovered) {
  const ArrowLook idle = carousel_arrow_look(kDarkPalette, false);
  EXPECT_EQ(idle.fill, scale_colour(kDarkPalette.background, 0.92f));
  EXPECT_EQ(idle.chevron, kDarkPalette.text_strong);
  const ArrowLook hovered = carousel_arrow_look(kDarkPalette, true);
  EXPECT_EQ(hovered.fill, kDarkPalette.inverse);
  EXPECT_EQ(hovered.chevron, kDarkPalette.on_inverse);
  EXPECT_EQ(hovered.outline, kDarkPalette.border);
}

TEST(CarouselModel, ChevronPointsAwayFromItsDirection) {
  const Rect r{0, 0, 36, 36};
  const auto previous = chevron_points(r, true);
  // The middle point is the tip. For previous it lies at x = 14.5, left of both ends; next mirrors
  // this about the centre, x = 18.
  EXPECT_EQ(previous[0], (Vec2{21.5f, 12}));
  EXPECT_EQ(previous[1], (Vec2{14.5f, 18}));
  EXPECT_EQ(previous[2], (Vec2{21.5f, 24}));
  const auto next = chevron_points(r, false);
  EXPECT_EQ(next[1], (Vec2{21.5f, 18}));
  EXPECT_EQ(next[0].x, 14.5f);
}

}  // namespace
}  // namespace tolvane::ui
