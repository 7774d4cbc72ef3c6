/*
 * Checks on Windows that environment variables, set here through the wide-character API, are read
 * back as UTF-8, whatever their length. A value that is not valid UTF-16 gives no value, just as
 * an unset variable does.
 */
#include "platform/environment.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace tolvane::platform {
namespace {

constexpr const char* kName = "TOLVANE_ENVIRONMENT_TEST";
constexpr const wchar_t* kWideName = L"TOLVANE_ENVIRONMENT_TEST";

class EnvironmentVariable : public ::testing::Test {
 protected:
  // A null value deletes the variable, so nothing carries over into the next test, even after a
  // failed assertion.
  void TearDown() override { SetEnvironmentVariableW(kWideName, nullptr); }
};

// Characters outside every ANSI code page arrive intact: the value is read in UTF-16.
TEST_F(EnvironmentVariable, ReadsUtf16AsUtf8) {
  ASSERT_TRUE(SetEnvironmentVariableW(kWideName, L"Gr\u00FC\u00DFe \u0661\u0662 \u65E5\u672C \U0001F600"));
  EXPECT_EQ(environment_variable(kName),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xD9\xA1\xD9\xA2 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80");
}

TEST_F(EnvironmentVariable, LongEmptyUnsetAndNotText) {
  // Too long for a first buffer of 64 characters, so the value has to be read in full by other
  // means.
  const std::wstring long_value(300, L'x');
  ASSERT_TRUE(SetEnvironmentVariableW(kWideName, long_value.c_str()));
  EXPECT_EQ(environment_variable(kName), std::string(300, 'x'));
  const std::wstring exact(63, L'y');  // with its terminating zero, exactly the first buffer
  ASSERT_TRUE(SetEnvironmentVariableW(kWideName, exact.c_str()));
  EXPECT_EQ(environment_variable(kName), std::string(63, 'y'));
  // GetEnvironmentVariableW returns 0 for an empty value as well as for an unset one, so the two
  // are easily confused.
  ASSERT_TRUE(SetEnvironmentVariableW(kWideName, L""));
  EXPECT_EQ(environment_variable(kName), "");
  // 0xD800 is the first half of a surrogate pair, and here the terminator follows instead of the
  // second half.
  const wchar_t lone_surrogate[] = {L'a', static_cast<wchar_t>(0xD800), L'\0'};
  ASSERT_TRUE(SetEnvironmentVariableW(kWideName, lone_surrogate));
  EXPECT_EQ(environment_variable(kName), std::nullopt);
  ASSERT_TRUE(SetEnvironmentVariableW(kWideName, nullptr));
  EXPECT_EQ(environment_variable(kName), std::nullopt);
}

}  // namespace
}  // namespace tolvane::platform
