#include "model/profile_lookup.h"

#include <gtest/gtest.h>

#include "model/deployment.h"
#include "profile_state_fixture.h"

namespace tolvane::native {
namespace {

using ProfileLookup = ProfileStateTest;

// A base profile in release-feed mode: no catalog override, its own site and screenshot texts.
const BrandProfile& release_feed_profile() {
  static const BrandProfile profile = [] {
    BrandProfile p;
    p.site_url = "https://example.test";
    p.screenshot_base = "https://shots.example.test";
    p.screenshot_path = "v1";
    p.apps = {ProfileApp{"photo", "Photo", "Creative Studio", "someone/photo", {}, {}, {}, {}, {}, 0},
              ProfileApp{"loose", "Loose", "Creative Studio", "", {}, {}, {}, {}, {}, 0}};
    p.details = {ProfileDetails{"photo", "", "", {}, {{"main", "The main window"}, {"dark", "Dark theme"}}, ""}};
    p.app_ids = {ProfileAppId{"photo", "org.example.photo"}};
    p.catalog_override = false;
    return p;
  }();
  return profile;
}

TEST_F(ProfileLookup, BuiltinProfileRows) {
  const ProfileApp* photo = find_profile_app("photo");
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo, &builtin_profile().apps.front());
  EXPECT_EQ(find_profile_app("tolvane"), nullptr);  // the launcher's row is not an app row
  EXPECT_EQ(find_profile_app("Photo"), nullptr);
  EXPECT_EQ(find_profile_app("unknown"), nullptr);

  const ProfileDetails* details = find_product_details("ostrel");
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->id, "ostrel");
  EXPECT_EQ(find_product_details("tolvane"), nullptr);
}

TEST_F(ProfileLookup, ProductPagesInCatalogMode) {
  const std::string site(kMakerSiteUrl);
  EXPECT_EQ(product_page_url_for("photo"), site + "/products/photo/");
  EXPECT_EQ(product_page_url_for("ostrel"), std::string(kPendrySiteUrl) + "/ostrel/");
  EXPECT_EQ(product_page_url_for("unknown"), site + "/products/unknown/");

  RepositoryProduct alpha = repository_product("alpha");
  alpha.page.en = "https://alpha.example.test/en";
  ASSERT_TRUE(install_repository_catalog({alpha}).ok());
  EXPECT_EQ(product_page_url_for("alpha"), "https://alpha.example.test/en");
  // Only the installed catalog counts once there is one.
  EXPECT_EQ(product_page_url_for("photo"), site + "/products/photo/");

  // In catalog mode the releases and repository links both lead to the product page.
  const ProfileApp* row = find_profile_app("alpha");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(releases_page_url(*row), "https://alpha.example.test/en");
  EXPECT_EQ(repository_page_url(*row), "https://alpha.example.test/en");
}

TEST_F(ProfileLookup, ReleaseFeedModeAddresses) {
  ASSERT_TRUE(set_base_profile(release_feed_profile()));
  EXPECT_EQ(product_page_url_for("photo"), "https://example.test/apps/photo");
  EXPECT_EQ(product_page_url(builtin_profile(), "photo"), std::string(kMakerSiteUrl) + "/products/photo/");

  const ProfileApp* photo = find_profile_app("photo");
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(releases_page_url(*photo), std::string(kGitHubWebUrl) + "/someone/photo/releases");
  EXPECT_EQ(repository_page_url(*photo), std::string(kGitHubWebUrl) + "/someone/photo");
  // An empty repository is not refused.
  const ProfileApp* loose = find_profile_app("loose");
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(releases_page_url(*loose), std::string(kGitHubWebUrl) + "//releases");
  EXPECT_EQ(repository_page_url(*loose), std::string(kGitHubWebUrl) + "/");
}

TEST_F(ProfileLookup, ScreenshotAddresses) {
  for (const ProfileDetails& details : builtin_profile().details) {
    EXPECT_FALSE(screenshot_url(details, "main").has_value()) << details.id;
  }
  const ProfileDetails row{"photo", "", "", {}, {{"main", "caption"}}, ""};
  EXPECT_EQ(screenshot_url(row, "main"), "//photo/main.jpg");
  EXPECT_FALSE(screenshot_url(row, "Main").has_value());

  ASSERT_TRUE(set_base_profile(release_feed_profile()));
  const ProfileDetails* details = find_product_details("photo");
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(screenshot_url(*details, "dark"), "https://shots.example.test/v1/photo/dark.jpg");
  EXPECT_FALSE(screenshot_url(*details, "caption").has_value());
}

TEST_F(ProfileLookup, DesktopAppIds) {
  EXPECT_EQ(app_id_for("tolvane"), "com.kesmark.tolvane");
  EXPECT_EQ(app_id_for("cad"), "com.kesmark.cad");
  EXPECT_EQ(app_id_for("unknown"), std::string(kDesktopAppIdPrefix) + "unknown");

  ASSERT_TRUE(install_repository_catalog({repository_product("alpha"), repository_product("tolvane")}).ok());
  EXPECT_EQ(app_id_for("alpha"), "org.example.alpha");
  EXPECT_EQ(app_id_for("tolvane"), "org.example.tolvane");
  EXPECT_EQ(app_id_for("photo"), "com.kesmark.photo");

  EXPECT_EQ(app_id_lookup(release_feed_profile(), "photo"), "org.example.photo");
  EXPECT_EQ(app_id_lookup(release_feed_profile(), "loose"), "com.kesmark.loose");
}

}  // namespace
}  // namespace tolvane::native
