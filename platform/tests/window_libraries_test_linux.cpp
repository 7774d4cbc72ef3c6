/*
 * Checks that on Linux keep_window_libraries_loaded succeeds on a first and a repeated call.
 */
#include <gtest/gtest.h>

#include "platform/window_libraries.h"

namespace tolvane::platform {
namespace {

TEST(WindowLibraries, NothingNeedsKeeping) {
  EXPECT_TRUE(keep_window_libraries_loaded());
  EXPECT_TRUE(keep_window_libraries_loaded());
}

}  // namespace
}  // namespace tolvane::platform
