// The progress bar's pieces: a clamped fraction of the track, and the indeterminate sweep clipped
// to the track as it wraps around.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/widgets/progress_bar_model.h"

namespace tolvane::ui {
namespace {

const Rect kBar{100, 20, 300, 54};  // 200 wide, 34 high

TEST(ProgressBarModel, TrackIsTheBottomFourPoints) { EXPECT_EQ(progress_track(kBar), (Rect{100, 50, 300, 54})); }

TEST(ProgressBarModel, FractionIsClampedToTheTrack) {
  struct Case {
    float fraction;
    float right;  // 0: nothing filled
  };
  const std::vector<Case> cases = {{0.5f, 200}, {-0.5f, 0},  {0.0f, 0},
                                   {1.0f, 300}, {7.0f, 300}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    const auto pieces = progress_pieces(kBar, c.fraction, 0.0);
    if (c.right == 0) {
      EXPECT_TRUE(pieces.empty()) << c.fraction;
    } else {
      ASSERT_EQ(pieces.size(), 1u) << c.fraction;
      EXPECT_EQ(pieces[0], (Rect{100, 50, c.right, 54})) << c.fraction;
    }
  }
}

TEST(ProgressBarModel, SweepWrapsAroundInOnePointTwoFiveSeconds) {
  // t = 0: one piece at the left, 60 wide.
  auto pieces = progress_pieces(kBar, std::nullopt, 0.0);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0], (Rect{100, 50, 160, 54}));
  // Phase 0.9: the piece runs off the right end and its copy enters at the left.
  pieces = progress_pieces(kBar, std::nullopt, 0.9 / 0.8);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_NEAR(pieces[0].left, 280.0f, 1e-3);
  EXPECT_EQ(pieces[0].right, 300.0f);
  EXPECT_EQ(pieces[1].left, 100.0f);
  EXPECT_NEAR(pieces[1].right, 140.0f, 1e-3);
  // One sweep later everything is where it was.
  const auto again = progress_pieces(kBar, std::nullopt, 1.25);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_NEAR(again[0].left, 100.0f, 1e-3);
}

TEST(ProgressBarModel, ZeroWidthBarHasNoPieces) {
  EXPECT_TRUE(progress_pieces({10, 10, 10, 44}, std::nullopt, 0.3).empty());
  EXPECT_TRUE(progress_pieces({10, 10, 10, 44}, 0.5f, 0.0).empty());
}

}  // namespace
}  // namespace tolvane::ui
