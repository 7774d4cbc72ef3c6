// The settings pages' rules: row wrapping, language labels with the CJK rule, the drop-downs'
// entries, the theme segments and the language the interface shows.

#include <gtest/gtest.h>

#include "ui/i18n/language.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/views/settings_page_model.h"

namespace tolvane::ui {
namespace {

// Checks the decisions behind the settings pages: when a row wraps, what the drop-downs and theme
// segments offer, and which language is shown. Labels depend on the interface language, which is
// shared by the whole process, so the fixture sets the first language before and after each test.
// The CJK cases pass in a catalogue or a predicate in place of a real font lookup, so they don't
// depend on the machine's fonts.
class SettingsPageModel : public ::testing::Test {
 protected:
  void SetUp() override { set_language(kLanguages[0]); }
  void TearDown() override { set_language(kLanguages[0]); }
};

TEST_F(SettingsPageModel, RowWrapsWhenLabelControlAndSpacingDoNotFit) {
  // 100 + 180 + 8 is exactly 288, which still fits; half a point less wraps.
  EXPECT_FALSE(settings_row_wraps(100, 180, 8, 288));
  EXPECT_TRUE(settings_row_wraps(100, 180, 8, 287.5f));
  // An empty label doesn't prevent wrapping, as 210 + 8 alone is more than 100.
  EXPECT_TRUE(settings_row_wraps(0, 210, 8, 100));
}

TEST_F(SettingsPageModel, LanguageLabelsAndTheCjkRule) {
  const LanguageCatalog* japanese = language_by_code("ja");
  const LanguageCatalog* chinese = language_by_code("zh-CN");
  ASSERT_TRUE(japanese && chinese);
  struct Case {
    std::string code;
    const LanguageCatalog* installed;
    std::string label;
  };
  // A CJK language shows its native name only when the installed catalogue is that same language:
  // Chinese with Japanese installed keeps the English name alone. Arabic shows its native name
  // regardless. Unknown codes read as Auto, and zh-cn finds zh-CN, so case is ignored.
  const std::vector<Case> cases = {
      {"auto", nullptr, "Auto"},
      {"xx", nullptr, "Auto"},
      {"de", nullptr, "Deutsch"},
      {"ar", japanese, "\u0627\u0644\u0639\u0631\u0628\u064a\u0629"},
      {"ja", nullptr, "Japanese"},
      {"ja", japanese, "Japanese (\u65e5\u672c\u8a9e)"},
      {"zh-CN", japanese, std::string(chinese->english_name)},
      {"zh-cn", chinese, std::string(chinese->english_name) + " (" + std::string(chinese->native_name) + ")"},
  };
  for (const Case& c : cases) EXPECT_EQ(language_label(c.code, c.installed), c.label) << c.code;

  const auto items = language_combo_items(nullptr);
  // One more than the languages, because "auto" comes first; that also shifts each language to i +
  // 1 below.
  ASSERT_EQ(items.size(), kLanguageCount + 1);
  EXPECT_EQ(items[0], (std::pair<std::string, std::string>{"auto", "Auto"}));
  for (std::size_t i = 0; i < kLanguageCount; ++i) EXPECT_EQ(items[i + 1].first, kLanguages[i].code);
}

TEST_F(SettingsPageModel, CheckModesAndPackageKinds) {
  EXPECT_EQ(check_mode_label(CheckEvery::Never), "Only when I ask");
  for (const CheckEvery every : {CheckEvery::Hour, CheckEvery::FourHours, CheckEvery::Day}) {
    EXPECT_EQ(check_mode_label(every), "Automatically");
  }
  const auto modes = check_mode_items();
  ASSERT_EQ(modes.size(), 2u);
  // Three intervals share the label "Automatically", but the list offers it once, carrying Hour.
  EXPECT_EQ(modes[0].first, CheckEvery::Hour);
  EXPECT_EQ(modes[1].first, CheckEvery::Never);

  using model::PackageKind;
  // The first entry has no kind, which stands for the system package. Msi and TarGz have labels
  // below although this list does not offer them.
  const auto kinds = package_kind_items();
  ASSERT_EQ(kinds.size(), 5u);
  EXPECT_EQ(kinds[0],
            (std::pair<std::optional<PackageKind>, std::string>{std::nullopt, "System package (recommended)"}));
  EXPECT_EQ(kinds[1].first, PackageKind::Deb);
  EXPECT_EQ(kinds[2].first, PackageKind::Rpm);
  EXPECT_EQ(kinds[3].first, PackageKind::Flatpak);
  EXPECT_EQ(kinds[4].first, PackageKind::AppImage);
  EXPECT_EQ(package_kind_label(PackageKind::Msi), "Installer (.msi)");
  EXPECT_EQ(package_kind_label(PackageKind::TarGz), "Tarball (.tar.gz)");
}

TEST_F(SettingsPageModel, ThemeSegmentsSwapEndsRightToLeft) {
  // Each segment carries its choice along with its label, so reversing the order can't change what
  // a segment selects; Dark stays in the middle.
  const auto ltr = theme_segments(false);
  const auto rtl = theme_segments(true);
  ASSERT_EQ(ltr.size(), 3u);
  EXPECT_EQ(ltr[0].second, "Match system");
  EXPECT_EQ(ltr[1].second, "Dark");
  EXPECT_EQ(ltr[2].second, "Light");
  EXPECT_EQ(rtl[0].second, "Light");
  EXPECT_EQ(rtl[1].second, "Dark");
  EXPECT_EQ(rtl[2].first, ThemeChoice::System);
}

TEST_F(SettingsPageModel, ShownLanguageFallsBackToEnglishWithoutACjkFace) {
  const LanguageCatalog& system = *language_by_code("de");
  // Comparing addresses shows that "auto" hands back the system catalogue itself, not an equal
  // copy.
  EXPECT_EQ(&language_for_setting("auto", system), &system);
  EXPECT_EQ(language_for_setting("ja", system).code, "ja");
  // These stand for a font lookup that finds no face and one that finds it.
  const auto none = [](const LanguageCatalog&) { return false; };
  const auto found = [](const LanguageCatalog&) { return true; };
  EXPECT_EQ(shown_language(*language_by_code("ja"), none).code, "en");
  EXPECT_EQ(shown_language(*language_by_code("ja"), found).code, "ja");
  EXPECT_EQ(shown_language(*language_by_code("ar"), none).code, "ar") << "no CJK face needed";
}

}  // namespace
}  // namespace tolvane::ui
