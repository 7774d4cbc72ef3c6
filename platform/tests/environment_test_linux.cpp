/*
 * Checks on Linux that an environment variable's value comes back as UTF-8 text, with an empty
 * value kept apart from an unset one.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tolvane::platform {
namespace {

constexpr const char* kName = "TOLVANE_ENVIRONMENT_TEST";

class EnvironmentVariable : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv(kName); }
};

TEST_F(EnvironmentVariable, SetEmptyUnsetAndNotText) {
  // The literal is split because a hex escape takes every hex digit after it: "\x9Fe" would read
  // as one escape.
  setenv(kName,
         "Gr\xC3\xBC\xC3\x9F"
         "e \xD9\xA1\xD9\xA2",
         1);
  EXPECT_EQ(environment_variable(kName),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xD9\xA1\xD9\xA2");
  setenv(kName, "", 1);
  EXPECT_EQ(environment_variable(kName), "");
  // 0xE9 opens a three-byte sequence in UTF-8, but the string ends right after it.
  setenv(kName, "caf\xE9", 1);  // Latin-1, not UTF-8
  EXPECT_EQ(environment_variable(kName), std::nullopt);
  unsetenv(kName);
  EXPECT_EQ(environment_variable(kName), std::nullopt);
}

}  // namespace
}  // namespace tolvane::platform
