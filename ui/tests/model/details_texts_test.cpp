// The details helpers' texts: catalog texts and release notes per language, build notices, size and
// progress texts, the icon's description, the card tagline, and the screenshot cache's states.

#include <gtest/gtest.h>

#include "app_test_fixture.h"
#include "ui/app/app_texts.h"
#include "ui/details/picture_cache.h"

namespace tolvane::ui {
namespace {

using testing::AppTest;

// Checks the texts shown for an app and the cache of its screenshots. Some helpers take a language
// code as an argument, while others read the current language, which is shared by the whole
// process; tests of the latter use this fixture or restore it themselves. Product texts and
// taglines also depend on the active profile, so they are checked under the catalog and in the
// feed mode. The screenshot tests fill the cache by hand first and then through backend events.
class DetailsTexts : public AppTest {
 protected:
  // Puts the first language back even when an ASSERT ended the test early, so a later test does
  // not start in German or Arabic.
  void TearDown() override {
    set_language(kLanguages[0]);
    AppTest::TearDown();
  }
  // The code must be a known one, as the lookup result is read through unchecked.
  static void in(std::string_view code) { set_language(*language_by_code(code)); }
};

TEST(DecimalSizeText, PowersOfAThousand) {
  struct Case {
    std::uint64_t bytes;
    const char* code;
    std::string text;
  };
  // The unit is chosen before rounding: 999,999,999 bytes are still megabytes and round to "1000.0
  // MB". GB is the largest unit, even for the highest 64-bit value.
  const std::vector<Case> cases = {
      {0, "en", "0 B"},
      {999, "en", "999 B"},
      {1'000, "en", "1.0 KB"},
      {1'050, "en", "1.1 KB"},  // 1.05 is stored just above the half
      {1'250, "en", "1.2 KB"},  // halves to even
      {1'500'000, "en", "1.5 MB"},
      {999'999'999, "en", "1000.0 MB"},
      {1'000'000'000, "en", "1.0 GB"},
      {18'446'744'073'709'551'615ull, "en", "18446744073.7 GB"},
      {2'000, "ar", "2.0 ك.ب"},
      {999, "ar", "999 بايت"},
      {3'000'000, "ar", "3.0 م.ب"},
      {4'000'000'000, "ar", "4.0 ج.ب"},
      {2'000, "arz", "2.0 ك.ب"},  // Arabic by prefix
      {2'000, "a", "2.0 KB"},
  };
  for (const Case& c : cases) EXPECT_EQ(decimal_size_text(c.bytes, c.code), c.text) << c.bytes << " " << c.code;
}

TEST(ProgressLabel, PowersOf1024WithTheTotal) {
  EXPECT_EQ(progress_label(3u << 20, 10u << 20), "3 MB of 10 MB");
  // A total of 0 means it is not known, so the "of" part is left out.
  EXPECT_EQ(progress_label(512, 0), "1 KB");
  // Any part of a kilobyte counts as one, so a total of 1 byte is "1 KB", while exactly 0 stays "0
  // KB".
  EXPECT_EQ(progress_label(0, 1), "0 KB of 1 KB");  // nothing on disk yet
  EXPECT_EQ(progress_label(3ull << 30, 0), "3.0 GB");
}

TEST_F(DetailsTexts, ProgressLabelAndIconLabelAreTranslated) {
  in("de");
  const std::string label = progress_label(3u << 20, 10u << 20);
  // Looks for the sizes and for a difference from the English text, so the German wording may
  // change without breaking the test.
  EXPECT_NE(label.find("3 MB"), std::string::npos);
  EXPECT_NE(label.find("10 MB"), std::string::npos);
  EXPECT_NE(label, "3 MB of 10 MB");
  EXPECT_NE(app_icon_label("Photo").find("Photo"), std::string::npos);
  set_language(kLanguages[0]);
  EXPECT_EQ(app_icon_label("Photo"), "Photo icon");
  EXPECT_EQ(app_icon_label("{name}"), "{name} icon");  // a value is never filled again
}

TEST_F(DetailsTexts, ReleaseNotesByLanguage) {
  struct Case {
    const char* code;
    std::string notes;
    std::string expected;
  };
  // A JSON object is read by the current language first, then "en", then "ar". If the key found
  // holds something other than text, the result is empty and the search does not go on. Anything
  // that is not a JSON object, such as an array, a quoted string or broken JSON, is shown exactly
  // as given.
  const std::vector<Case> cases = {
      {"en", R"({"en": "English", "ar": "عربي"})", "English"},
      {"ar", R"({"en": "English", "ar": "عربي"})", "عربي"},
      {"de", R"({"de": "Deutsch", "en": "English"})", "Deutsch"},
      {"de", R"({"en": "English", "ar": "عربي"})", "English"},
      {"en", R"({"ar": "عربي"})", "عربي"},
      {"en", R"({"en": 3, "ar": "عربي"})", ""},  // the first key present decides
      {"en", R"({"fr": "Français"})", ""},
      {"en", R"(["en", "English"])", R"(["en", "English"])"},
      {"en", R"("quoted")", R"("quoted")"},
      {"en", "## Plain markdown", "## Plain markdown"},
      {"en", R"({"en": "open)", R"({"en": "open)"},
      {"en", "{\"en\": \"x\"} trailing", "{\"en\": \"x\"} trailing"},
      {"en", "{\"en\": \"\xff\"}", "{\"en\": \"\xff\"}"},  // not UTF-8: not JSON, shown as given
      {"en", "", ""},
  };
  for (const Case& c : cases) {
    in(c.code);
    EXPECT_EQ(localized_release_notes(c.notes), c.expected) << c.code << " " << c.notes;
  }
}

TEST(LocalizedTexts, OneLinePerNoticeInTheLanguage) {
  const std::vector<std::pair<std::string, std::string>> notices = {{"Needs 8 GB", "يتطلب 8"}, {"Old GPU", "قديم"}};
  // Lines are joined by a break with none after the last one, so two empty notices give a single
  // "\n" and are not dropped.
  EXPECT_EQ(localized_texts(notices, "ar"), "يتطلب 8\nقديم");
  EXPECT_EQ(localized_texts(notices, "de"), "Needs 8 GB\nOld GPU");
  EXPECT_EQ(localized_texts(notices, "arz"), "Needs 8 GB\nOld GPU");  // exactly "ar" only
  EXPECT_EQ(localized_texts({}, "ar"), "");
  EXPECT_EQ(localized_texts({{"", ""}, {"", ""}}, "en"), "\n");
}

TEST_F(DetailsTexts, ProductTextsUnderTheCatalogProfile) {
  const auto product = model::find_repository_product("photo");
  ASSERT_TRUE(product.has_value());
  // The English text doubles as the key: it is compared with the product's own texts, and a match
  // returns that text in the current language.
  EXPECT_EQ(localized_product_text(*model::active_profile(), "photo", product->tagline.en), product->tagline.en);
  in("ar");
  EXPECT_EQ(localized_product_text(*model::active_profile(), "photo", product->tagline.en), product->tagline.ar);
  EXPECT_EQ(localized_product_text(*model::active_profile(), "photo", product->category.en), product->category.ar);
  // No product, or no match: the app's translation.
  EXPECT_EQ(localized_product_text(*model::active_profile(), "photo", "Creative Studio"), product->category.ar);
  // With neither a product nor a translation the text comes back unchanged.
  EXPECT_EQ(localized_product_text(*model::active_profile(), "nothing", "Untranslated words"), "Untranslated words");
}

TEST_F(DetailsTexts, ProductTextsOutsideTheCatalogProfileAreUnchanged) {
  use_feed_mode();
  in("ar");
  // The same words are translated under the catalog profile in the test above; here they must stay
  // as they are, even in Arabic.
  EXPECT_EQ(localized_product_text(*model::active_profile(), "photo", "Creative Studio"), "Creative Studio");
}

TEST_F(DetailsTexts, CardTaglineFollowsTheProfile) {
  const model::ProfileApp* photo = nullptr;
  // Taken by reference, so that the pointer kept below names the profile's own entry and not a
  // loop copy that is gone after the pass.
  for (const auto& app : model::active_profile()->apps) {
    if (app.id == "photo") photo = &app;
  }
  ASSERT_NE(photo, nullptr);
  const auto product = model::find_repository_product("photo");
  EXPECT_EQ(card_tagline(*model::active_profile(), *photo), product->tagline.en);
  in("ar");
  EXPECT_EQ(card_tagline(*model::active_profile(), *photo), product->tagline.ar);
}

TEST_F(DetailsTexts, CardTaglineInTheFeedModeIsTheTranslatedCategory) {
  use_feed_mode();
  in("ar");
  const model::ProfileApp& photo = model::active_profile()->apps.front();
  // The expected text is looked up with the app's id as context, so the test holds no Arabic
  // wording of its own.
  EXPECT_EQ(card_tagline(*model::active_profile(), photo),
            std::string(tr_ctx(current_language(), photo.id, photo.category)));
}

TEST(LanguageTests, ByCodeAndByPrefix) {
  // The two tests differ on purpose for their callers: decimal_size_text takes "arz" as Arabic by
  // prefix, while localized_texts wants exactly "ar".
  EXPECT_TRUE(arabic_by_code("ar"));
  EXPECT_FALSE(arabic_by_code("ar-EG"));
  EXPECT_TRUE(arabic_by_prefix("ar-EG"));
  EXPECT_FALSE(arabic_by_prefix("a"));
  EXPECT_FALSE(arabic_by_prefix(""));
}

class PictureCache : public AppTest {};

TEST_F(PictureCache, EachStateGivesAPictureAFailureOrNothing) {
  LauncherApp app = make_app();
  const auto bytes = std::make_shared<const std::string>("\xff\xd8 jpeg");
  // Entries are keyed by app id and picture name together.
  app.pictures[{"photo", "layers"}] = picture::Loaded{bytes};
  app.pictures[{"photo", "masks"}] = picture::Failed{"HTTP 404"};
  app.pictures[{"photo", "filters"}] = picture::Pending{};
  // Marked as loaded but without bytes; it must behave like an entry that is not there.
  app.pictures[{"photo", "broken"}] = picture::Loaded{nullptr};

  const auto loaded = screenshot_image(app, "photo", "layers");
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->address, "bytes://screenshots/photo/layers.jpg");
  // Compares the pointers, not the contents.
  EXPECT_EQ(loaded->bytes.get(), bytes.get()) << "shared, not copied";
  EXPECT_FALSE(screenshot_error(app, "photo", "layers").has_value());

  EXPECT_FALSE(screenshot_image(app, "photo", "masks").has_value());
  EXPECT_EQ(screenshot_error(app, "photo", "masks"), "HTTP 404");

  // Neither an image nor an error: a picture on its way, one without bytes and an unknown one look
  // the same to the caller.
  for (const char* name : {"filters", "broken", "missing"}) {
    EXPECT_FALSE(screenshot_image(app, "photo", name).has_value()) << name;
    EXPECT_FALSE(screenshot_error(app, "photo", name).has_value()) << name;
  }
  // The key is the pair: another app's picture of the same name is not this one.
  EXPECT_FALSE(screenshot_image(app, "vector", "layers").has_value());
}

TEST_F(PictureCache, FollowsTheScreenshotEvents) {
  LauncherApp app = make_app();
  // Queues one event in the test backend and runs one frame, because the cache changes only when
  // the app handles its events.
  const auto apply = [&](native::event::Screenshot event) {
    backend->push(native::BackendEvent{std::move(event)});
    frame(app);
  };
  apply({"photo", "layers", make_error("timed out")});
  EXPECT_FALSE(screenshot_image(app, "photo", "layers"));
  EXPECT_EQ(screenshot_error(app, "photo", "layers"), "timed out");
  // The picture arrives after a failure for the same key and replaces it, so the error must be
  // gone as well.
  apply({"photo", "layers", std::string("jpeg bytes")});
  const auto loaded = screenshot_image(app, "photo", "layers");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded->bytes, "jpeg bytes");
  EXPECT_FALSE(screenshot_error(app, "photo", "layers"));
}

}  // namespace
}  // namespace tolvane::ui
