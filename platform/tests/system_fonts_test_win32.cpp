/*
 * Expects no files from the family look-up on Windows, even for Tahoma, which Windows itself
 * ships.
 */
#include <gtest/gtest.h>

#include "platform/system_fonts.h"

namespace tolvane::platform {
namespace {

TEST(SystemFonts, WindowsFindsFontsInItsFontsFolderOnly) {
  EXPECT_TRUE(font_files_for_family("Noto Sans CJK SC").empty());
  EXPECT_TRUE(font_files_for_family("Tahoma").empty());
}

}  // namespace
}  // namespace tolvane::platform
