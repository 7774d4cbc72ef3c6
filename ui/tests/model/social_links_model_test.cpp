// Which of the profile's social accounts get a button, in which order, and their tints.

#include <gtest/gtest.h>

#include "ui/widgets/social_icons.h"
#include "ui/widgets/social_links_model.h"

namespace tolvane::ui {
namespace {

// Checks which social accounts become buttons and how those look. social_link_buttons filters the
// profile's accounts by exact service name and keeps their order, or reverses it for right to
// left. A service name leads through social_icon_source to an address, and social_icon_svg turns
// that into the embedded image, so both have to know the same services.
TEST(SocialLinksModel, OnlyKnownServicesByExactNameInProfileOrderOrReversedRightToLeft) {
  const std::vector<model::SocialAccount> accounts = {
      {"YouTube", "https://video.example/kesmark"},
      {"Mastodon", "https://toot.example/@kesmark"},
      {"youtube", "https://video.example/other"},
      {"X", "https://x.example/kesmark"},
  };
  const std::vector<SocialLinkButton> ltr = social_link_buttons(accounts, false);
  // Four accounts leave two: Mastodon is not a known service, and the lower-case "youtube" differs
  // from the exact name.
  ASSERT_EQ(ltr.size(), 2u);
  EXPECT_EQ(ltr[0].name, "YouTube");
  EXPECT_EQ(ltr[0].url, "https://video.example/kesmark");
  EXPECT_EQ(ltr[0].icon_source, "bytes://../../../assets/social/youtube.svg");
  EXPECT_EQ(ltr[1].name, "X");
  const std::vector<SocialLinkButton> rtl = social_link_buttons(accounts, true);
  ASSERT_EQ(rtl.size(), 2u);
  EXPECT_EQ(rtl[0].name, "X");
  EXPECT_EQ(rtl[1].name, "YouTube");
  EXPECT_TRUE(social_link_buttons({}, false).empty());
}

TEST(SocialLinksModel, EveryServiceHasAnEmbeddedWhiteMark) {
  for (const char* name : {"X", "Instagram", "YouTube", "LinkedIn", "TikTok"}) {
    SCOPED_TRACE(name);
    const std::string_view svg = social_icon_svg(social_icon_source(name));
    EXPECT_NE(svg.find("<svg"), std::string_view::npos);
    EXPECT_NE(svg.find("#ffffff"), std::string_view::npos);
  }
  EXPECT_NE(social_icon_svg(social_icon_source("LinkedIn")).find("viewBox=\"0 0 448 512\""), std::string_view::npos);
  // An unknown address gives an empty view rather than another service's mark.
  EXPECT_TRUE(social_icon_svg("bytes://elsewhere.svg").empty());
}

TEST(SocialLinksModel, TintsByThemeAndHover) {
  // Hover takes the strongest contrast, white on dark and black on light; otherwise the palette's
  // faint text colour is used.
  EXPECT_EQ(social_icon_tint(kDarkPalette, true), opaque(0xffffff));
  EXPECT_EQ(social_icon_tint(kLightPalette, true), opaque(0x000000));
  EXPECT_EQ(social_icon_tint(kDarkPalette, false), kDarkPalette.text_faint);
  EXPECT_EQ(social_icon_tint(kLightPalette, false), kLightPalette.text_faint);
  // The button adds 8 points to the icon: 16 + 8 = 24.
  EXPECT_EQ(social_button_size(16), 24.0f);
}

}  // namespace
}  // namespace tolvane::ui
