// The licence notices: their order and their paragraphs.

#include <gtest/gtest.h>

#include <algorithm>

#include "ui/kes_about/licence_notices.h"

namespace tolvane::ui {
namespace {

TEST(LicenceParagraphs, JoinsWrappedLinesAndSplitsAtBlankOnes) {
  using List = std::vector<std::string>;
  EXPECT_EQ(licence_paragraphs(""), List{});
  // A single line break becomes a space, and a run of blank lines makes one split, not an empty
  // paragraph.
  EXPECT_EQ(licence_paragraphs("one\ntwo\n\n\nthree"), (List{"one two", "three"}));
  // A line holding just "." also separates paragraphs, and the indentation of the wrapped lines is
  // dropped.
  EXPECT_EQ(licence_paragraphs("License: MIT\n Permission is\n granted.\n .\n THE SOFTWARE\n"),
            (List{"License: MIT Permission is granted.", "THE SOFTWARE"}));
  // Whitespace alone counts as blank, and text without a final line break is still kept.
  EXPECT_EQ(licence_paragraphs("  \t\nlast line without end"), List{"last line without end"});
}

TEST(LicenceNotices, TheProgramsOwnFirstThenEveryShippedPart) {
  const auto& notices = licence_notices();
  // Must stop the test when it fails, as the first three entries are read by index next.
  ASSERT_GE(notices.size(), 12u);
  EXPECT_EQ(notices[0].title, "MIT");
  EXPECT_NE(notices[0].text.find("Permission is hereby granted"), std::string_view::npos);
  EXPECT_EQ(notices[1].title, "Apache-2.0");
  EXPECT_NE(notices[1].text.find("Apache License"), std::string_view::npos);
  EXPECT_EQ(notices[2].title, kThirdPartyNoticesTitle);
  std::vector<std::string_view> titles;
  for (const LicenceNotice& notice : notices) {
    titles.push_back(notice.title);
    // The length check catches a notice whose text is empty or cut down to little more than a
    // title.
    EXPECT_GT(notice.text.size(), 200u) << notice.title;
    EXPECT_FALSE(notice.paragraphs.empty()) << notice.title;
  }
  for (const char* part : {"Inter (fonts-inter-variable)", "Dear ImGui", "GLFW", "FreeType", "HarfBuzz", "ICU", "curl",
                           "OpenSSL", "zlib", "libpng", "libjpeg-turbo"}) {
    EXPECT_NE(std::find(titles.begin(), titles.end(), part), titles.end()) << part;
  }
}

}  // namespace
}  // namespace tolvane::ui
