// The settings file of a newer program through the real program (tolvane_under_test): fields it
// added at each level of the record outlive a run in which the user changes a known neighbour, and
// a value this program does not know is put back to its default, kept in a copy and told once on
// the screen in the first seconds.

#include "mirrored_program.h"
#include "settings_file_saver.h"
#include "ui/settings/settings_text.h"

namespace tolvane::launcher {
namespace {

class StoredSettings : public MirroredProgram {
 protected:
  StoredSettings() : MirroredProgram("stored-settings") {}

  // The Settings text of the fixture's settings with `added` put in after the first `anchor`.
  struct Added {
    std::string anchor;
    std::string text;
  };
  std::string settings_text_with(const std::vector<Added>& added) {
    Result<std::string> text = ui::serialize_settings(settings);
    EXPECT_TRUE(text) << text.error();
    if (!text) return {};
    for (const Added& a : added) {
      const std::size_t at = text->find(a.anchor);
      EXPECT_NE(at, std::string::npos) << a.anchor << " is not in " << *text;
      if (at != std::string::npos) text->insert(at + a.anchor.size(), a.text);
    }
    return *text;
  }

  // Writes the settings file with `settings_text` under "settings", as a newer program would.
  void store(const std::string& settings_text) {
    ASSERT_TRUE(write_storage_file(settings_file(), {{"settings", settings_text}}));
  }

  // The Settings text the file now holds.
  std::string stored_settings_text() {
    const StorageRead read = read_storage_file(settings_file());
    EXPECT_EQ(read.outcome, StorageRead::Outcome::Read) << read.error;
    const auto found = read.entries.find("settings");
    return found == read.entries.end() ? std::string() : found->second;
  }

  // Chooses Arabic in View > Language, as the end-to-end test does.
  void choose_arabic() {
    const auto language = [](const Widget& w) { return w.id == "Language" || w.text == "Language"; };
    const auto arabic = showing("\u0627\u0644\u0639\u0631\u0628\u064A\u0629");
    click_until([](const Widget& w) { return w.id == "View"; }, "View", [&] { return shows(language); });
    click_until(language, "Language", [&] { return shows(arabic); });
    click_until(arabic, "Arabic", [&] { return !shows(arabic); });
  }
};

// Fields a newer program added at the top level, in `kesmark` and in a repository's entry: the
// user changes the language beside one of them, the program quits, and the file holds the new
// language with each added field's text byte for byte after the field it followed.
TEST_F(StoredSettings, AddedFieldsOutliveARunThatChangesTheirNeighbour) {
  const std::vector<Added> added = {
      {"language:\"en\",", "sidebar:Wide(width:240,pinned:[\"quill\"]),"},
      {"keep_installers:false,", "tiles:[],"},
      {"public_key:\"" + key.public_key_text() + "\",", "mirror:Some(\"https://mirror.example/r.json\"),"},
  };
  const std::string text = settings_text_with(added);
  ASSERT_FALSE(HasFailure());
  store(text);
  const std::string before = read_file(settings_file());
  start_program();
  ASSERT_TRUE(find(showing("Quill"), 60s)) << "the library never listed quill";
  std::this_thread::sleep_for(3s);
  EXPECT_FALSE(shows([](const Widget& w) {
    return w.id.starts_with("toast-") && w.text.find("settings") != std::string::npos;
  })) << "a notice for a file that read whole";
  EXPECT_FALSE(fs::exists(fs::path(settings_file()) += ".bad")) << "a copy of a file that read whole";
  EXPECT_EQ(read_file(settings_file()), before) << "the file was written without a change";
  screenshot("01-started");

  choose_arabic();
  screenshot("02-arabic");
  ask_to_quit();
  expect_clean_exit();

  const std::string stored = stored_settings_text();
  EXPECT_NE(stored.find("language:\"ar\"," + added[0].text), std::string::npos) << stored;
  for (std::size_t i = 1; i < added.size(); ++i) {
    EXPECT_NE(stored.find(added[i].anchor + added[i].text), std::string::npos) << added[i].text << " in " << stored;
  }
  EXPECT_FALSE(fs::exists(fs::path(settings_file()) += ".bad"));
}

// A value this program does not know (and a field it does not know beside it): the theme is at
// its default, the notice names the copy once in the first seconds, the copy holds the file as it
// was, and the next save keeps the unknown field.
TEST_F(StoredSettings, AnUnknownValueIsToldOnceAndKeptInACopy) {
  settings.theme = ui::ThemeChoice::Light;
  const std::vector<Added> added = {{"language:\"en\",", "sidebar:Wide(width:240),"}};
  std::string text = settings_text_with(added);
  const std::size_t theme = text.find("theme:Light");
  ASSERT_NE(theme, std::string::npos) << text;
  text.replace(theme, 11, "theme:Sepia");
  store(text);
  const std::string before = read_file(settings_file());
  const fs::path copy = fs::path(settings_file()) += ".bad";

  start_program();
  const std::string notice = unread_settings_notice(platform::path_text(copy)).text();
  const std::optional<Widget> toast = find(showing(notice), 30s);
  ASSERT_TRUE(toast) << "the notice never reached the screen";
  screenshot("01-notice");
  EXPECT_EQ(read_file(copy), before) << "the copy is not the file as it was";
  // The theme reads its default (System): the file is written with it once the user changes a
  // setting, and the unknown field is kept.
  ASSERT_TRUE(wait_for([&] { return !shows(showing(notice)); }, 20s)) << "the notice never went";
  std::this_thread::sleep_for(3s);
  EXPECT_FALSE(shows(showing(notice))) << "the notice came back";
  choose_arabic();
  screenshot("02-arabic");
  EXPECT_FALSE(shows(showing(platform::path_text(copy)))) << "a second notice";
  ask_to_quit();
  expect_clean_exit();

  const std::string stored = stored_settings_text();
  EXPECT_NE(stored.find("theme:System"), std::string::npos) << stored;
  EXPECT_NE(stored.find("language:\"ar\"," + added[0].text), std::string::npos) << stored;
  EXPECT_EQ(read_file(copy), before) << "the copy was replaced";
}

}  // namespace
}  // namespace tolvane::launcher
