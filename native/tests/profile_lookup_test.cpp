#include "model/profile_lookup.h"

#include <gtest/gtest.h>

#include "model/deployment_addresses.h"
#include "profile_state_fixture.h"

namespace tolvane::native {
namespace {

using ProfileLookup = ProfileStateTest;

// A base profile in release-feed mode: no catalog override, its own site and screenshot texts.
const model::BrandProfile& release_feed_profile() {
  static const model::BrandProfile profile = [] {
    model::BrandProfile p;
    p.site_url = "https://example.test";
    p.screenshot_base = "https://shots.example.test";
    p.screenshot_path = "v1";
    p.apps = {model::ProfileApp{"photo", "Photo", "Creative Studio", "someone/photo", {}, {}, {}, {}, {}, 0},
              model::ProfileApp{"loose", "Loose", "Creative Studio", "", {}, {}, {}, {}, {}, 0}};
    p.details = {model::ProfileDetails{"photo", "", "", {}, {{"main", "The main window"}, {"dark", "Dark theme"}}, ""}};
    p.app_ids = {model::ProfileAppId{"photo", "org.example.photo"}};
    p.catalog_override = false;
    return p;
  }();
  return profile;
}

TEST_F(ProfileLookup, BuiltinProfileRows) {
  const model::ProfileApp* photo = model::find_profile_app(*model::active_profile(), "photo");
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo, &model::builtin_profile().apps.front());
  EXPECT_EQ(model::find_profile_app(*model::active_profile(), "tolvane"),
            nullptr);  // the launcher's row is not an app row
  EXPECT_EQ(model::find_profile_app(*model::active_profile(), "Photo"), nullptr);
  EXPECT_EQ(model::find_profile_app(*model::active_profile(), "unknown"), nullptr);

  const model::ProfileDetails* details = model::find_product_details(*model::active_profile(), "ostrel");
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->id, "ostrel");
  EXPECT_EQ(model::find_product_details(*model::active_profile(), "tolvane"), nullptr);
}

TEST_F(ProfileLookup, ProductPagesInCatalogMode) {
  const std::string site(model::kMakerSiteUrl);
  EXPECT_EQ(model::product_page_url(*model::active_profile(), "photo"), site + "/products/photo/");
  EXPECT_EQ(model::product_page_url(*model::active_profile(), "ostrel"),
            std::string(model::kPendrySiteUrl) + "/ostrel/");
  EXPECT_EQ(model::product_page_url(*model::active_profile(), "unknown"), site + "/products/unknown/");

  model::RepositoryProduct alpha = repository_product("alpha");
  alpha.page.en = "https://alpha.example.test/en";
  ASSERT_TRUE(model::install_repository_catalog({alpha}).ok());
  EXPECT_EQ(model::product_page_url(*model::active_profile(), "alpha"), "https://alpha.example.test/en");
  // Only the installed catalog counts once there is one.
  EXPECT_EQ(model::product_page_url(*model::active_profile(), "photo"), site + "/products/photo/");

  // In catalog mode the releases and repository links both lead to the product page.
  const model::ProfileApp* row = model::find_profile_app(*model::active_profile(), "alpha");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(model::releases_page_url(*model::active_profile(), *row), "https://alpha.example.test/en");
  EXPECT_EQ(model::repository_page_url(*model::active_profile(), *row), "https://alpha.example.test/en");
}

TEST_F(ProfileLookup, ReleaseFeedModeAddresses) {
  ASSERT_TRUE(model::set_base_profile(release_feed_profile()));
  EXPECT_EQ(model::product_page_url(*model::active_profile(), "photo"), "https://example.test/apps/photo");
  EXPECT_EQ(model::product_page_url(model::builtin_profile(), "photo"),
            std::string(model::kMakerSiteUrl) + "/products/photo/");

  const model::ProfileApp* photo = model::find_profile_app(*model::active_profile(), "photo");
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(model::releases_page_url(*model::active_profile(), *photo),
            std::string(model::kGitHubWebUrl) + "/someone/photo/releases");
  EXPECT_EQ(model::repository_page_url(*model::active_profile(), *photo),
            std::string(model::kGitHubWebUrl) + "/someone/photo");
  // An empty repository is not refused.
  const model::ProfileApp* loose = model::find_profile_app(*model::active_profile(), "loose");
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(model::releases_page_url(*model::active_profile(), *loose),
            std::string(model::kGitHubWebUrl) + "//releases");
  EXPECT_EQ(model::repository_page_url(*model::active_profile(), *loose), std::string(model::kGitHubWebUrl) + "/");
}

TEST_F(ProfileLookup, ScreenshotAddresses) {
  for (const model::ProfileDetails& details : model::builtin_profile().details) {
    EXPECT_FALSE(model::screenshot_url(*model::active_profile(), details, "main").has_value()) << details.id;
  }
  const model::ProfileDetails row{"photo", "", "", {}, {{"main", "caption"}}, ""};
  EXPECT_EQ(model::screenshot_url(*model::active_profile(), row, "main"), "//photo/main.jpg");
  EXPECT_FALSE(model::screenshot_url(*model::active_profile(), row, "Main").has_value());

  ASSERT_TRUE(model::set_base_profile(release_feed_profile()));
  const model::ProfileDetails* details = model::find_product_details(*model::active_profile(), "photo");
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(model::screenshot_url(*model::active_profile(), *details, "dark"),
            "https://shots.example.test/v1/photo/dark.jpg");
  EXPECT_FALSE(model::screenshot_url(*model::active_profile(), *details, "caption").has_value());
}

TEST_F(ProfileLookup, DesktopAppIds) {
  EXPECT_EQ(model::app_id_lookup(*model::active_profile(), "tolvane"), "com.kesmark.tolvane");
  EXPECT_EQ(model::app_id_lookup(*model::active_profile(), "cad"), "com.kesmark.cad");
  EXPECT_EQ(model::app_id_lookup(*model::active_profile(), "unknown"),
            std::string(model::kDesktopAppIdPrefix) + "unknown");

  ASSERT_TRUE(model::install_repository_catalog({repository_product("alpha"), repository_product("tolvane")}).ok());
  EXPECT_EQ(model::app_id_lookup(*model::active_profile(), "alpha"), "org.example.alpha");
  EXPECT_EQ(model::app_id_lookup(*model::active_profile(), "tolvane"), "org.example.tolvane");
  EXPECT_EQ(model::app_id_lookup(*model::active_profile(), "photo"), "com.kesmark.photo");

  EXPECT_EQ(model::app_id_lookup(release_feed_profile(), "photo"), "org.example.photo");
  EXPECT_EQ(model::app_id_lookup(release_feed_profile(), "loose"), "com.kesmark.loose");
}

}  // namespace
}  // namespace tolvane::native
