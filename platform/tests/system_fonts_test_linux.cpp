/*
 * Checks the look-up of a family's font files through fontconfig: their order, that none repeats,
 * and that no other family's font is offered. Parts that need a certain font are skipped where it
 * isn't installed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/system_fonts.h"

namespace tolvane::platform {
namespace {

TEST(SystemFonts, FamilyFilesMostRegularFirst) {
  const std::vector<std::filesystem::path> files = font_files_for_family("Noto Sans CJK SC");
  if (files.empty()) GTEST_SKIP() << "fontconfig knows no Noto Sans CJK SC here (fonts-noto-cjk missing)";
  EXPECT_EQ(files.front().filename(), "NotoSansCJK-Regular.ttc");
  for (const std::filesystem::path& file : files) {
    // A .ttc collection holds several faces, so fontconfig can list one file more than once; the
    // answer must name it once.
    EXPECT_EQ(std::count(files.begin(), files.end(), file), 1) << file;
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
  }
  const auto bold = std::find_if(files.begin(), files.end(),
                                 [](const auto& file) { return file.filename() == "NotoSansCJK-Bold.ttc"; });
  // The bold file may be absent, but when present it must come after the regular one.
  if (bold != files.end()) {
    EXPECT_NE(bold, files.begin());
  }
}

TEST(SystemFonts, ListsOnlyTheFamilysOwnFiles) {
  // A match would substitute some other font; a listing of an unknown family is empty.
  EXPECT_TRUE(font_files_for_family("No Such Family Tolvane").empty());
  const std::vector<std::filesystem::path> arabic = font_files_for_family("Noto Sans Arabic");
  if (arabic.empty()) GTEST_SKIP() << "fontconfig knows no Noto Sans Arabic here (fonts-noto-core missing)";
  EXPECT_EQ(arabic.front().filename(), "NotoSansArabic-Regular.ttf");
  for (const std::filesystem::path& file : arabic) {
    EXPECT_NE(file.filename().string().find("NotoSansArabic"), std::string::npos) << file;
  }
}

}  // namespace
}  // namespace tolvane::platform
