#include "platform/shell.h"

#include <gtest/gtest.h>

#include "test_helpers.h"

namespace tolvane::platform {
namespace {

// Only the refusal is tried here: a successful call would open a window on the desktop.
TEST(Shell, RevealOfAMissingFileFails) {
  test::TempFolder folder;
  EXPECT_FALSE(reveal_in_file_manager(folder.path() / "missing" / "setup.msi"));
}

}  // namespace
}  // namespace tolvane::platform
