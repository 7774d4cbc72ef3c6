/*
 * Checks how the portal's number and the registry's value are turned into dark, light or no
 * answer. The registry is a file-backed one in a temporary folder, so the user's own setting plays
 * no part.
 */
#include <gtest/gtest.h>

#include "platform/system_theme.h"
#include "testsupport/temp_dir.h"

namespace tolvane::platform {
namespace {

TEST(SystemTheme, ThePortalsColourScheme) {
  EXPECT_EQ(dark_from_colour_scheme(1), std::optional<bool>(true));
  EXPECT_EQ(dark_from_colour_scheme(2), std::optional<bool>(false));
  EXPECT_EQ(dark_from_colour_scheme(0), std::nullopt) << "no preference";
  EXPECT_EQ(dark_from_colour_scheme(3), std::nullopt) << "a value of a later version";
}

TEST(SystemTheme, TheAppsThemeInTheRegistry) {
  const testsupport::TempDir dir;
  const std::unique_ptr<Registry> registry = open_file_registry(dir / "registry");
  EXPECT_EQ(dark_from_registry(*registry), std::nullopt) << "no Personalize key";
  auto key = registry->create_user_key(kPersonalizeKey);
  ASSERT_TRUE(key) << key.error();
  EXPECT_EQ(dark_from_registry(*registry), std::nullopt) << "no value";
  const struct {
    RegistryValue value;
    std::optional<bool> dark;
  } cases[] = {
      {RegistryValue::dword(0), true},         {RegistryValue::dword(1), false},
      {RegistryValue::dword(7), false},        {RegistryValue::text("0"), std::nullopt},
      {RegistryValue::qword(0), std::nullopt},
  };
  // The cases share one key, and each write replaces the value before it, type included. 0 is
  // dark, 1 and 7 are light; the text "0" and a 64-bit 0 have the wrong type and give no answer.
  for (const auto& c : cases) {
    ASSERT_TRUE((*key)->write(kAppsUseLightTheme, c.value));
    EXPECT_EQ(dark_from_registry(*registry), c.dark) << static_cast<int>(c.value.type);
  }
}

}  // namespace
}  // namespace tolvane::platform
