// The rules of the details page: the carousel's index, the thumbnail width, the description's
// paragraphs, the release facts with their sizes, the panel tint and the product page address.

#include <gtest/gtest.h>

#include <limits>

#include "app_test_fixture.h"
#include "model/profile_lookup.h"
#include "ui/details/details_body_model.h"
#include "ui/details/details_drawer_model.h"

namespace tolvane::ui::testing {
namespace {

// Checks the rules behind the details page without drawing it: carousel positions, widths,
// description paragraphs, release facts, panel colours and the product page address. The carousel,
// layout and colour functions work on plain values. The release facts come from a row holding a
// found release, and the page address from the active profile and the installed catalog, so those
// tests use fixtures on AppTest. The address tests replace the catalog first and then ask for
// photo's page.
TEST(DetailsCarousel, IndexIsClampedOnceSoLeadCounterAndArrowsAgree) {
  struct Case {
    std::size_t index, count, lead, previous, next;
    const char* caption;
  };
  // The index is clamped to count - 1 before anything else uses it. For 7 of 5 that is 4, so
  // previous is 3, next wraps to 0 and the caption, counting from 1, says 5/5. The largest size_t
  // checks that the clamp comes before adding one, which would otherwise wrap to 0.
  const Case cases[] = {
      {0, 1, 0, 0, 0, "Canvas"},        // one picture: the bare caption
      {0, 5, 0, 4, 1, "Canvas · 1/5"},  // previous on the first wraps to the last
      {1, 5, 1, 0, 2, "Canvas · 2/5"},
      {4, 5, 4, 3, 0, "Canvas · 5/5"},  // next on the last wraps to the first
      {7, 5, 4, 3, 0, "Canvas · 5/5"},  // beyond the list (it became shorter): the last picture
      {std::numeric_limits<std::size_t>::max(), 2, 1, 0, 0, "Canvas · 2/2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(lead_picture(c.index, c.count), c.lead);
    EXPECT_EQ(previous_picture(c.index, c.count), c.previous);
    EXPECT_EQ(next_picture(c.index, c.count), c.next);
    EXPECT_EQ(picture_caption_line("Canvas", c.index, c.count), c.caption);
  }
}

TEST(DetailsCarousel, ThumbnailsShareTheWidthAndAreNeverBelowOnePoint) {
  // The gap between thumbnails is 8: four of them have three gaps, hence 24, and three have two,
  // so (401 - 16) / 3 = 128.33.
  EXPECT_EQ(thumbnail_width(400, 4), 94);   // (400 - 24) / 4
  EXPECT_EQ(thumbnail_width(401, 3), 128);  // 128.33 floored
  EXPECT_EQ(thumbnail_width(100, 1), 100);
  EXPECT_EQ(thumbnail_width(30, 4), 1);  // (30 - 24) / 4 = 1.5
  EXPECT_EQ(thumbnail_width(10, 4), 1);  // negative
}

TEST(DetailsDescription, SplitsAtBlankLinesAndDropsEmptyParagraphs) {
  using Pieces = std::vector<std::string_view>;
  // A single line break stays inside its paragraph, a longer run counts as one split, and outer
  // spaces are trimmed. The pieces are string_views, so the text they refer to must outlive them.
  EXPECT_EQ(description_paragraphs("One\ntwo\n\n  Three  \n\n\n\nFour"), (Pieces{"One\ntwo", "Three", "Four"}));
  // U+3000, the wide space of East Asian text, is trimmed like an ordinary one, so that paragraph
  // counts as empty too.
  EXPECT_EQ(description_paragraphs("\n\n \n\n\u3000\n\n"), Pieces{});
  EXPECT_EQ(description_paragraphs(""), Pieces{});
}

class DetailsFacts : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    details.id = "photo";
    // Comes back as the value of the Platforms fact.
    details.badge_text = "Published builds only";
  }
  AppRow row_with(model::Release release) {
    // The lookup is read through directly, so the active profile must contain photo.
    AppRow row = new_app_row(model::active_profile(), *model::find_profile_app(*model::active_profile(), "photo"));
    row.check = native::CheckFound{std::move(release)};
    return row;
  }
  static std::vector<std::string> captions(const std::vector<ReleaseFact>& facts) {
    std::vector<std::string> out;
    for (const ReleaseFact& fact : facts) out.push_back(fact.caption);
    return out;
  }
  model::ProfileDetails details;
};

TEST_F(DetailsFacts, RowsFollowWhatTheReleaseTells) {
  using Captions = std::vector<std::string>;
  model::Release dated = release_with("v2.1.0", {"photo-2.1.0-windows-x64.msi"});
  dated.published_at = 1'700'000'000;
  EXPECT_EQ(captions(release_facts(row_with(dated), details, 0, 0)),
            (Captions{"Version", "Released", "Download", "Platforms"}));
  // Without a publication time, and on a system with no download: Version and Platforms.
  model::Release undated = release_with("v2.1.0", {"photo-2.1.0-windows-x64.msi"});
  EXPECT_EQ(captions(release_facts(row_with(undated), details, 0, 0)), (Captions{"Version", "Download", "Platforms"}));
  // System 0 matches the Windows installer. Neither 255 nor 1 matches an asset, and then the
  // Download row is left out, not shown empty.
  EXPECT_EQ(captions(release_facts(row_with(undated), details, 255, 0)), (Captions{"Version", "Platforms"}));
  EXPECT_EQ(captions(release_facts(row_with(undated), details, 1, 0)), (Captions{"Version", "Platforms"}));
  const std::vector<ReleaseFact> facts = release_facts(row_with(dated), details, 0, 0);
  // The tag is "v2.1.0"; the shown version drops the "v".
  EXPECT_EQ(facts[0].value, "2.1.0");
  EXPECT_EQ(facts[3].value, "Published builds only");
  // No release known: nothing.
  AppRow coming = new_app_row(model::active_profile(), *model::find_profile_app(*model::active_profile(), "photo"));
  coming.check = native::CheckComingSoon{};
  EXPECT_TRUE(release_facts(coming, details, 0, 0).empty());
}

TEST_F(DetailsFacts, DownloadSizeInPowersOf1024) {
  // The unit is chosen from the byte count before rounding, so one byte below a megabyte shows as
  // "1024 KB" and not "1 MB". A size under one kilobyte still shows as 1 KB, not 0.
  const std::pair<std::uint64_t, const char*> sizes[] = {
      {300, "1 KB"},
      {1'048'575, "1024 KB"},
      {1'048'576, "1 MB"},
      {1'073'741'823, "1024 MB"},
      {1'073'741'824, "1.0 GB"},
      {3'500'000'000, "3.3 GB"},
  };
  for (const auto& [bytes, text] : sizes) {
    model::Release release =
        release_with("v1.0.0", {"photo-1.0.0-windows-x64-portable.zip", "photo-1.0.0-windows-x64.msi"});
    release.assets[1].size = bytes;  // the installer is chosen before the zip
    // Index 1 is the Download row, because these releases have no publication time and so no
    // Released row in between.
    EXPECT_EQ(release_facts(row_with(release), details, 0, 0)[1].value, text) << bytes;
  }
}

TEST(DetailsPanel, TintIsTheAccentAtTheThemesAlphaPremultiplied) {
  // Colours are packed with red first and alpha last, and the channels are multiplied by alpha:
  // full red at alpha 0x17 gives 0x17 in both places. The flag selects alpha 0x17 or 0x12.
  EXPECT_EQ(panel_tint({255, 0, 0}, true), 0x17000017u);
  EXPECT_EQ(panel_tint({255, 0, 0}, false), 0x12000012u);
  EXPECT_EQ(accent_colour({0x23, 0x70, 0xB4}), 0x2370B4FFu);
  // Three links with two gaps of 8 between them: (400 - 16) / 3 = 128, and 401 gives 128.33,
  // rounded down.
  EXPECT_EQ(side_link_width(400, 8), 128);
  EXPECT_EQ(side_link_width(401, 8), 128);
}

class DetailsProductPage : public AppTest {
 protected:
  // The built-in catalog with photo's pages replaced.
  static void install_photo_pages(std::string en, std::string ar) {
    std::vector<model::RepositoryProduct> products;
    for (const std::string id : {"tolvane", "photo", "vector"}) products.push_back(*model::find_repository_product(id));
    // Index 1 is photo, by the order of the ids above. The pages are the English one, then the
    // Arabic one.
    products[1].page = {std::move(en), std::move(ar)};
    // A failed ASSERT leaves only this helper; the calling test carries on with the old catalog.
    ASSERT_TRUE(model::install_repository_catalog(products));
  }
};

TEST_F(DetailsProductPage, CatalogPageInTheLanguageFallingBackToTheOtherThenToTheSite) {
  EXPECT_EQ(localized_product_page(*model::active_profile(), "photo", "en"), "https://kesmark.com/products/photo/");
  EXPECT_EQ(localized_product_page(*model::active_profile(), "photo", "ar"), "https://kesmark.com/ar/products/photo/");
  install_photo_pages("https://example.test/photo", "");
  // The Arabic page is empty, so the English one is used before any site address is made up.
  EXPECT_EQ(localized_product_page(*model::active_profile(), "photo", "ar"), "https://example.test/photo");
  install_photo_pages("", "");
  EXPECT_EQ(localized_product_page(*model::active_profile(), "photo", "ar"), "https://kesmark.com/ar/products/photo/");
  // The site address has an Arabic variant only; German gets the one without a language part.
  EXPECT_EQ(localized_product_page(*model::active_profile(), "photo", "de"), "https://kesmark.com/products/photo/");
}

TEST_F(DetailsProductPage, UnknownAppsGetTheLaunchersPageAndNonWebAddressesNone) {
  EXPECT_EQ(localized_product_page(*model::active_profile(), "nothing-like-it", "en"),
            "https://kesmark.com/products/tolvane/");
  EXPECT_EQ(localized_product_page(*model::active_profile(), "nothing-like-it", "ar"),
            "https://kesmark.com/ar/products/tolvane/");
  install_photo_pages("javascript:alert(1)", "file:///etc/passwd");
  // A page that is filled in but is not a web address gives no link at all. The fallback to the
  // site is for empty pages only.
  EXPECT_EQ(localized_product_page(*model::active_profile(), "photo", "en"), std::nullopt);
  EXPECT_EQ(localized_product_page(*model::active_profile(), "photo", "ar"), std::nullopt);
}

}  // namespace
}  // namespace tolvane::ui::testing
