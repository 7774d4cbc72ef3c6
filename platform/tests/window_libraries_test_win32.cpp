#include <windows.h>
#include <gtest/gtest.h>

#include "platform/window_libraries.h"

namespace tolvane::platform {
namespace {

// The way GLFW starts and ends: it loads XInput and frees it again, once per start.
TEST(WindowLibraries, XInputStaysLoadedThroughEveryToolkitStartAndEnd) {
  ASSERT_TRUE(keep_window_libraries_loaded());
  EXPECT_TRUE(keep_window_libraries_loaded()) << "a second call keeps what the first kept";
  for (int start = 0; start < 3; ++start) {
    HMODULE xinput = LoadLibraryW(L"xinput1_4.dll");
    ASSERT_NE(xinput, nullptr);
    ASSERT_TRUE(FreeLibrary(xinput));
    EXPECT_NE(GetModuleHandleW(L"xinput1_4.dll"), nullptr) << "start " << start;
  }
}

}  // namespace
}  // namespace tolvane::platform
