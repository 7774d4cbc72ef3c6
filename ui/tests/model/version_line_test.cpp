// The version line's table in the release-feed mode, the catalog mode's meta line, and the pieces
// of a " · " row.

#include <gtest/gtest.h>

#include "app_test_fixture.h"
#include "ui/app/app_labels.h"
#include "ui/app/app_texts.h"
#include "ui/app/format.h"
#include "ui/widgets/version_line_model.h"

namespace tolvane::ui {
namespace {

using testing::AppTest;
using testing::installed_at;
using testing::release_with;

// Builds AppRow values for one app of the active profile and checks the texts derived from them:
// the version line, the meta line and the labels of the installed and latest versions. A row
// carries its facts in two places, row.installed for what is on the machine and row.check for the
// release that was found, and the tests fill either, both or neither before asking for a text.
// Tests of the feed wording call use_feed_mode() first; in the catalog test, version_line gives
// the same text as app_meta_line. The closing tests need no fixture and cover the splitting of dot
// rows and the height of two stacked lines.
class VersionLine : public AppTest {
 protected:
  // A profile without this id throws, which GoogleTest reports as a failure of the calling test,
  // so no caller has to handle a missing app.
  static const model::ProfileApp& photo() {
    for (const model::ProfileApp& app : model::active_profile()->apps) {
      if (app.id == "photo") return app;
    }
    throw std::runtime_error("no photo");
  }
};

constexpr std::int64_t kPublished = 1'700'000'000;

TEST_F(VersionLine, ReleaseFeedTable) {
  use_feed_mode();
  // Made with the same formatter as the line under test, so the table does not depend on how a
  // date is written. It starts with the separator and can be appended as it is.
  const std::string date = " · " + format_date(kPublished);
  struct Case {
    const char* name;
    std::optional<std::string> installed;  // "?": installed without a readable version
    std::optional<std::string> latest;
    // Has an effect only when latest is set, since the date is stored in the release.
    bool dated;
    // Passed to version_line beside the row and not derived from it, so the table can pair any
    // state with any data.
    AppState state;
    std::string expected;
  };
  // A known date is shown for UpToDate, UpdateAvailable and Available, but the Checking and
  // Installed rows leave it out even when the release is dated. The last row expects a single
  // space, not an empty string.
  const std::vector<Case> cases = {
      {"up to date", "1.2.0", "1.2.0", true, AppState::UpToDate, "Version 1.2.0" + date},
      {"up to date, no release", "1.2.0", std::nullopt, false, AppState::UpToDate, "Version 1.2.0"},
      {"update", "1.1.0", "1.2.0", true, AppState::UpdateAvailable, "1.1.0 installed → 1.2.0 released" + date},
      {"update without date", "1.1.0", "1.2.0", false, AppState::UpdateAvailable, "1.1.0 installed → 1.2.0 released"},
      {"checking with both", "1.1.0", "1.2.0", true, AppState::Checking, "1.1.0 installed · latest 1.2.0"},
      {"installed, nothing known", "1.1.0", std::nullopt, false, AppState::Installed, "Version 1.1.0 installed"},
      {"unreadable version", "?", "1.2.0", true, AppState::Installed, "Installed · latest 1.2.0"},
      {"not installed", std::nullopt, "1.2.0", true, AppState::Available, "Version 1.2.0" + date},
      {"not installed, undated", std::nullopt, "1.2.0", false, AppState::Available, "Version 1.2.0"},
      {"unreadable, nothing known", "?", std::nullopt, false, AppState::Installed, "Installed"},
      {"coming soon", std::nullopt, std::nullopt, false, AppState::ComingSoon, "No release published yet"},
      {"nothing at all", std::nullopt, std::nullopt, false, AppState::Checking, " "},
  };
  for (const Case& c : cases) {
    AppRow row = new_app_row(model::active_profile(), photo());
    // The placeholder becomes text that does not parse as a version. The row still counts as
    // installed, so the line says so without a number.
    if (c.installed) row.installed = installed_at(*c.installed == "?" ? "not a version" : *c.installed);
    if (c.latest) {
      model::Release release = release_with(*c.latest);
      if (c.dated) release.published_at = kPublished;
      row.check = native::CheckFound{release};
    }
    EXPECT_EQ(version_line(row, c.state), c.expected) << c.name;
  }
}

TEST_F(VersionLine, TranslatedInTheInterfaceLanguage) {
  use_feed_mode();
  set_language(*language_by_code("ru"));
  AppRow row = new_app_row(model::active_profile(), photo());
  row.check = native::CheckFound{release_with("2.0.0")};
  const std::string line = version_line(row, AppState::Available);
  // Only the difference from the English text and the presence of the number are checked, so the
  // translation can be reworded freely.
  EXPECT_NE(line, "Version 2.0.0");
  EXPECT_NE(line.find("2.0.0"), std::string::npos);
  // version_line takes no language argument, so the choice made above outlives the call and has to
  // be undone for tests that compare English texts. The checks above are EXPECTs, which carry on
  // after a mismatch, so this line is still reached.
  set_language(kLanguages[0]);
}

TEST_F(VersionLine, CatalogProfileShowsTheMetaLine) {
  AppRow row = new_app_row(model::active_profile(), photo());
  model::Release release = release_with("2.1.0", {"photo-2.1.0-x64.msi"});
  release.name = "Photo 2.1";
  // 1,500,000 / 1,048,576 is about 1.43, which the line shows as 1 MB.
  release.assets[0].size = 1'500'000;
  row.check = native::CheckFound{release};
  row.installed = installed_at("2.0.0");
  EXPECT_EQ(version_line(row, AppState::UpdateAvailable), app_meta_line(row));
  // Sizes as the download bar writes them (powers of 1024), so one card never shows two sizes.
  EXPECT_EQ(app_meta_line(row), "2.1 · 1 MB · Installed 2.0.0");
  // Exactly 12 times 1,048,576; counted in powers of 1000 it would be about 12.6.
  release.assets[0].size = 12'582'912;
  row.check = native::CheckFound{release};
  EXPECT_EQ(app_meta_line(row), "2.1 · 12 MB · Installed 2.0.0");
}

// The release that is installed is named as the latest one is: its title, not the package version.
TEST_F(VersionLine, TheInstalledReleaseReadsAsTheLatestOne) {
  AppRow row = new_app_row(model::active_profile(), photo());
  // The last number of the version holds both parts of the title's ending: 203 is 2 * 100 + 3,
  // hence 1.4.2 r3.
  model::Release release = release_with("1.4.203", {"photo-1.4.203-x64.msi"});
  release.name = "Photo 1.4.2 r3";
  release.assets[0].size = 11'534'336;
  row.check = native::CheckFound{release};
  row.installed = installed_at("1.4.203");
  EXPECT_EQ(latest_version_label(row), "1.4.2 r3");
  EXPECT_EQ(installed_version_label(row), "1.4.2 r3");
  EXPECT_EQ(app_meta_line(row), "1.4.2 r3 · 11 MB · Installed 1.4.2 r3");
  // 100 leaves a remainder of 0, so there is no revision to name and the version stays as it is.
  row.installed = installed_at("1.4.100");
  EXPECT_EQ(installed_version_label(row), "1.4.100") << "an older release keeps its own version";
}

// Once a newer channel build is known, the installed one still reads as the card named it before.
TEST_F(VersionLine, TheInstalledBuildKeepsItsNameOnceAnUpdateIsKnown) {
  struct Case {
    const char* title;
    const char* latest;
    const char* installed;
    const char* expected;
  };
  // A version is renamed only if the latest release's title and version agree on the hundreds
  // scheme. For 1.4.102 the last number splits into 1 and 2, giving 1.4.1 r2. In the last row the
  // title would call for 2.1.1 but the version is 2.1.0, so 2.0.1 is left alone.
  const Case cases[] = {
      {"Photo 1.0.0 r1", "1.0.1", "1.0.1", "1.0.0 r1"},  // the build the card offered before
      {"Photo 1.1.0 r1", "1.1.1", "1.0.1", "1.0.0 r1"},  // an update is known
      {"Photo 1.4.2 r3", "1.4.203", "1.4.102", "1.4.1 r2"},
      {"Photo 1.4.2 r3", "1.4.203", "1.4.100", "1.4.100"},  // no revision: not a channel build
      {"Photo 2.1", "2.1.0", "2.0.5", "2.0.5"},             // titles of another kind name no build
      {"Photo 2.1.0 r1", "2.1.0", "2.0.1", "2.0.1"},        // the title does not match the version
  };
  for (const Case& c : cases) {
    AppRow row = new_app_row(model::active_profile(), photo());
    model::Release release = release_with(c.latest, {"photo-x64.msi"});
    release.name = c.title;
    row.check = native::CheckFound{release};
    row.installed = installed_at(c.installed);
    EXPECT_EQ(installed_version_label(row), c.expected) << c.title << " / " << c.installed;
  }
  // The same 1.0.1 reads as 1.0.0 r1 in the table; without a release there is no title to confirm
  // the scheme.
  AppRow row = new_app_row(model::active_profile(), photo());
  row.installed = installed_at("1.0.1");
  EXPECT_EQ(installed_version_label(row), "1.0.1") << "nothing known: the version as it is";
}

TEST_F(VersionLine, MetaLineWithoutReleaseOrVersion) {
  AppRow row = new_app_row(model::active_profile(), photo());
  EXPECT_EQ(app_meta_line(row), "Coming soon");
  row.installed = installed_at("not a version");
  EXPECT_EQ(app_meta_line(row), "Coming soon · Installed");
  model::Release untitled;  // no tag, no title: no version text
  // A release is found this time, yet without version text the line is the same as with none.
  row.check = native::CheckFound{untitled};
  EXPECT_EQ(app_meta_line(row), "Coming soon · Installed");
}

// The separator is the dot with a space on each side, so a bare dot stays inside its piece. There
// is one piece more than there are separators, so even an empty row gives one empty piece.
TEST(DotRow, SplitsAtEverySeparatorKeepingEmptyPieces) {
  EXPECT_EQ(split_dot_row("1.2"), (std::vector<std::string_view>{"1.2"}));
  EXPECT_EQ(split_dot_row("1.2 · 3 MB · Installed"), (std::vector<std::string_view>{"1.2", "3 MB", "Installed"}));
  EXPECT_EQ(split_dot_row("1.2 · "), (std::vector<std::string_view>{"1.2", ""}));
  EXPECT_EQ(split_dot_row(" ·  · "), (std::vector<std::string_view>{"", "", ""}));
  EXPECT_EQ(split_dot_row("a·b"), (std::vector<std::string_view>{"a·b"}));
  EXPECT_EQ(split_dot_row(""), (std::vector<std::string_view>{""}));
}

// The gap is 4: 15 + 12 + 4 = 31. With negative heights the sum is -10 - 10 + 4 = -16, and the
// result stops at 0.
TEST(StackedHeight, TwoLinesAndAGap) {
  EXPECT_EQ(stacked_height(15.0f, 12.0f), 31.0f);
  EXPECT_EQ(stacked_height(-10.0f, -10.0f), 0.0f);
}

}  // namespace
}  // namespace tolvane::ui
