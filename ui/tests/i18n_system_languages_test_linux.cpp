/*
 * Checks how the Linux locale variables become a list of preferred languages and how that list
 * picks the interface language. The fixture clears the variables before a test and restores them
 * after it, since the environment belongs to the whole process. A test must set its variables
 * before it asks for the list.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui_languages.h"
#include "ui/i18n/language.h"

namespace tolvane {
namespace {

// Sets the four locale variables for one test and puts the old values back afterwards.
class LocaleEnvironment : public ::testing::Test {
 protected:
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

  void SetUp() override {
    for (const char* name : kNames) {
      // The value is copied into a string before unsetenv, after which the pointer from getenv may
      // no longer be valid.
      if (const char* value = std::getenv(name)) saved_[name] = value;
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const char* name : kNames) {
      auto found = saved_.find(name);
      if (found == saved_.end()) {
        unsetenv(name);
      } else {
        setenv(name, found->second.c_str(), 1);
      }
    }
  }
  void set(const std::map<std::string, std::string>& values) {
    // Clearing first keeps a variable of the previous table row from reaching the next one.
    for (const char* name : kNames) unsetenv(name);
    for (const auto& [name, value] : values) setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::map<std::string, std::string> saved_;
};

using List = std::vector<std::string>;

TEST_F(LocaleEnvironment, GettextOrder) {
  const std::vector<std::pair<std::map<std::string, std::string>, List>> cases = {
      {{}, {}},
      {{{"LANG", "de_DE.UTF-8"}}, {"de_DE.UTF-8"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, {"fr_FR.UTF-8"}},
      {{{"LANG", "de_DE"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "ja_JP"}}, {"ja_JP"}},
      {{{"LANG", "de_DE"}, {"LC_ALL", ""}}, {"de_DE"}},  // an empty variable counts as unset
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "pt_BR:ru::fr"}}, {"pt_BR", "ru", "fr", "de_DE.UTF-8"}},
      // LANGUAGE is ignored in the C locale, as gettext ignores it.
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, {"C.UTF-8"}},
      {{{"LC_ALL", "POSIX"}, {"LANGUAGE", "de"}}, {"POSIX"}},
      {{{"LANGUAGE", "de"}}, {}},
  };
  for (const auto& [values, expected] : cases) {
    set(values);
    EXPECT_EQ(platform::preferred_ui_languages(), expected) << ::testing::PrintToString(values);
  }
}

TEST_F(LocaleEnvironment, SystemListChoosesTheLanguage) {
  set({{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "zh_TW:cs"}});
  // zh_TW, the first choice, is passed over and the next entry, cs, is taken.
  EXPECT_EQ(ui::resolve_locale(std::nullopt, platform::preferred_ui_languages).code, "cs");
  set({{"LANG", "C.UTF-8"}, {"LANGUAGE", "cs"}});
  // In the C locale LANGUAGE is ignored, so C.UTF-8 is the whole list and the answer is en.
  EXPECT_EQ(ui::resolve_locale(std::nullopt, platform::preferred_ui_languages).code, "en");
}

}  // namespace
}  // namespace tolvane
