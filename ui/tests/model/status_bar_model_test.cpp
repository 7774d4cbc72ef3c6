// The status bar's texts on a fixed clock and its fit rules on fixed-advance widths: sources of the
// check line, the GitHub limit minutes, platform names, links, the 300 pt rule, the limit text
// choice and the "…" cut.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_test_fixture.h"
#include "base/utf8.h"
#include "ui/views/status_bar/status_bar_model.h"

namespace tolvane::ui {
namespace {

using testing::AppTest;

// Six points per character, like the fixed-advance measurer of the layout tests.
float six_per_char(std::string_view text) { return 6.0f * static_cast<float>(count_utf8_chars(text)); }

// Gives the tests below AppTest's set-up. The fit tests further down use a plain TEST, since they
// work on numbers and strings alone.
class StatusBarModel : public AppTest {};

TEST_F(StatusBarModel, SourcesCountRowsWithAnAnswerOtherThanNotAvailable) {
  LauncherApp app = make_app();
  // The test writes to rows 0 to 2, so it must stop here if there are fewer.
  ASSERT_GE(app.apps.size(), 3u);
  // Starts from rows without answers, whatever make_app put there, so each flag below comes from a
  // row set in this test.
  for (AppRow& row : app.apps) row.check.reset();
  EXPECT_FALSE(check_sources(app.apps).api || check_sources(app.apps).github) << "no answers yet";

  app.apps[0].check = native::CheckNotAvailable{"no build"};
  // Source byte 0 stands for the API and 1 for GitHub. This row would turn the API flag on if its
  // answer were of another kind.
  app.apps[0].check_status = 0;
  EXPECT_FALSE(check_sources(app.apps).api) << "not available here does not count";

  // "Coming soon" is still an answer from the source, so unlike "not available" it counts.
  app.apps[1].check = native::CheckComingSoon{};
  app.apps[1].check_status = 1;
  EXPECT_TRUE(check_sources(app.apps).github);
  EXPECT_FALSE(check_sources(app.apps).api);

  app.apps[2].check = native::CheckFound{testing::release_with("v1.0.0")};
  app.apps[2].check_status = 2;
  EXPECT_FALSE(check_sources(app.apps).api) << "source byte 2 counts for neither";
  app.apps[2].check_status = 0;
  EXPECT_TRUE(check_sources(app.apps).api);
}

TEST_F(StatusBarModel, CheckLines) {
  const std::int64_t now = 1'700'000'000;
  // With no time there is nothing to report, so the sources are left out even though both are set.
  EXPECT_EQ(check_line(false, std::nullopt, {true, true}, now), "Not checked yet");
  // A running check wins over the time of the last one.
  EXPECT_EQ(check_line(true, now - 30, {true, true}, now), "Checking for updates\u2026");
  EXPECT_EQ(check_line(false, now - 5, {true, true}, now), "Checked just now \u00B7 using Kesmark API and GitHub");
  EXPECT_EQ(check_line(false, now - 5, {false, true}, now), "Checked just now \u00B7 using GitHub");
  EXPECT_EQ(check_line(false, now - 5, {true, false}, now), "Checked just now \u00B7 using Kesmark API");
  EXPECT_EQ(check_line(false, now - 5, {false, false}, now), "Checked just now");
  // 300 seconds / 60 gives 5 minutes; the 5 seconds above are still "just now".
  EXPECT_EQ(check_line(false, now - 300, {false, false}, now), "Checked 5 min ago");
}

TEST_F(StatusBarModel, GithubLimitMinutesAreAtLeastOneAndEndWithTheLimit) {
  const std::int64_t until = 1'700'003'600;
  EXPECT_EQ(github_limit_texts(std::nullopt, until), std::nullopt);
  struct Case {
    std::int64_t left;
    const char* minutes;
  };
  // Minutes are rounded down but never below one: 30 s would be 0 and shows 1, 119 s shows 1, and
  // 150 s shows 2.
  for (const Case& c : {Case{30, "1"}, Case{119, "1"}, Case{150, "2"}, Case{3600, "60"}}) {
    const std::optional<LimitTexts> texts = github_limit_texts(until, until - c.left);
    ASSERT_TRUE(texts) << c.left;
    EXPECT_EQ(texts->long_text,
              "\u00B7 GitHub's hourly limit was reached; full details return in " + std::string(c.minutes) + " min");
    EXPECT_EQ(texts->short_text, "\u00B7 GitHub limit hit; back in " + std::string(c.minutes) + " min");
  }
  // The limit is over in the very second it ends, so no "back in 0 min" can appear.
  EXPECT_EQ(github_limit_texts(until, until), std::nullopt);
  EXPECT_EQ(github_limit_texts(until, until + 1), std::nullopt);
}

TEST_F(StatusBarModel, PlatformLines) {
  // The first number picks the system, the second the processor, and the flag chooses between
  // "Installing" and "Downloads".
  EXPECT_EQ(platform_line(0, 0, true), "Installing for Windows x64");
  EXPECT_EQ(platform_line(0, 2, false), "Downloads for Windows ARM64");
  // The macOS line leaves the processor out although 2 is ARM64 elsewhere.
  EXPECT_EQ(platform_line(1, 2, false), "Downloads for macOS");
  EXPECT_EQ(platform_line(2, 3, true), "Installing for Linux RISC-V");
  EXPECT_EQ(platform_line(3, 1, false), "Downloads for FreeBSD x86");
  // An unknown system number gives a fixed sentence instead of a name.
  EXPECT_EQ(platform_line(255, 0, true), "No downloads for this system");
}

TEST_F(StatusBarModel, LinksKeepThoseWithAnAddressInOrder) {
  // The built-in profile is only a base: the three addresses are overwritten, so the result
  // doesn't depend on its own.
  model::BrandProfile profile = model::builtin_profile();
  profile.community_url = "https://chat.example/";
  profile.github_url = "https://github.example/kesmark";
  profile.site_url = "https://kesmark.example/";
  EXPECT_EQ(status_links(profile), (std::vector<StatusLink>{{"Discord", "https://chat.example/"},
                                                            {"GitHub", "https://github.example/kesmark"},
                                                            {"Website", "https://kesmark.example/"}}));
  // "Discord ↗" 9, "GitHub ↗" 8, "Website ↗" 9 characters, and 16 twice between them.
  EXPECT_EQ(status_links_width(status_links(profile), six_per_char), 6.0f * 26 + 32);
  // A link without an address disappears along with its gap, so the one that is left measures its
  // 9 characters and no spacing.
  profile.community_url.reset();
  profile.github_url.reset();
  EXPECT_EQ(status_links(profile), (std::vector<StatusLink>{{"Website", "https://kesmark.example/"}}));
  EXPECT_EQ(status_links_width(status_links(profile), six_per_char), 6.0f * 9);
}

TEST(StatusBarFit, PlatformLineNeedsThreeHundredPointsLeftForTheCheckLine) {
  // 800 - 2 x 21 - 12 - 100 - 16 - 3 x 8 - (80 + 16 + 8) = 502.
  StatusFitInput input{800.0f, 100.0f, 2, 80.0f, 8.0f};
  EXPECT_TRUE(platform_line_fits(input));
  // The 502 points left above are 202 more than the line needs, so taking 202 away lands exactly
  // on 300. The bound itself still fits, and half a point less does not.
  input.available = 800.0f - 202.0f;
  EXPECT_TRUE(platform_line_fits(input)) << "exactly 300 left";
  input.available -= 0.5f;
  EXPECT_FALSE(platform_line_fits(input));
}

TEST(StatusBarFit, LongLimitTextUpToSeventyPercentElseTheShortOne) {
  const LimitTexts texts{std::string(70, 'l'), std::string(20, 's')};  // 420 and 120 wide
  // Without a limit the text takes no width, so the check line loses nothing to it.
  EXPECT_EQ(choose_limit_text(std::nullopt, 600.0f, six_per_char).width, 0.0f);
  // 70 % of 600 is 420, just the long text's width, and the bound is included. At 599 it is 419.3,
  // so the short text is chosen.
  const LimitChoice wide = choose_limit_text(texts, 600.0f, six_per_char);
  EXPECT_FALSE(wide.short_text);
  EXPECT_EQ(wide.width, 420.0f);
  const LimitChoice narrow = choose_limit_text(texts, 599.0f, six_per_char);
  EXPECT_TRUE(narrow.short_text);
  EXPECT_EQ(narrow.width, 120.0f);
  // The check line keeps at least 30 % of the area, never more than is available, never below 0.
  EXPECT_EQ(check_line_width(600.0f, 120.0f, 600.0f), 480.0f);
  // 600 - 550 would leave 50, so the 30 % share of 180 applies instead. In the next line the 200
  // available cap the 600 that would be free.
  EXPECT_EQ(check_line_width(600.0f, 550.0f, 600.0f), 180.0f);
  EXPECT_EQ(check_line_width(600.0f, 0.0f, 200.0f), 200.0f);
  // A window too narrow for its margins can give a negative area, which must not become a negative
  // width.
  EXPECT_EQ(check_line_width(-10.0f, 0.0f, -10.0f), 0.0f);
}

TEST(StatusBarFit, CutsWholeCharactersAndEndsWithAnEllipsis) {
  struct Case {
    std::string text;
    float width;
    std::string shown;
  };
  // At six points a character, 101 holds 16: 15 of the text and the ellipsis. With 5 points even
  // the ellipsis, 6 wide, doesn't fit, yet it is returned, so the result can be wider than asked.
  // Empty text stays empty and gets no ellipsis.
  const std::vector<Case> cases = {
      {"Checked 5 min ago", 200.0f, "Checked 5 min ago"},
      {"Checked 5 min ago", 102.0f, "Checked 5 min ago"},      // exactly 17 characters
      {"Checked 5 min ago", 101.0f, "Checked 5 min a\u2026"},  // 16 characters with the ellipsis
      {"Checked", 12.0f, "C\u2026"},
      {"Checked", 5.0f, "\u2026"},
      {"\u062A\u062D\u0642\u0642 \u0645\u0646", 24.0f, "\u062A\u062D\u0642\u2026"},  // never inside a character
      {"", 0.0f, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cut_to_width(c.text, c.width, six_per_char), c.shown) << c.text << " " << c.width;
}

}  // namespace
}  // namespace tolvane::ui
