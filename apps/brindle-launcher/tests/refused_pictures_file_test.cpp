// The refused pictures kept across starts: what one start remembers the next knows, a file of
// another version or one that is not ours is started afresh, and the list keeps its newest.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "refused_pictures_file.h"
#include "testsupport/temp_dir.h"

namespace tolvane::launcher {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RefusedPicturesFile, WhatOneStartRemembersTheNextKnowsAndAnotherVersionStartsAfresh) {
  testsupport::TempDir dir;
  const std::filesystem::path file = dir.path() / "cache" / "refused-pictures.txt";
  {
    auto refused = refused_pictures_file(file, "1.0.0");
    EXPECT_FALSE(refused->known("aa 96x96"));
    refused->remember("aa 96x96");
    refused->remember("bb 48x48");
    refused->remember("aa 96x96");
    EXPECT_TRUE(refused->known("aa 96x96"));
  }
  EXPECT_EQ(read_file(file), "tolvane refused pictures 1.0.0\naa 96x96\nbb 48x48\n");
  auto next = refused_pictures_file(file, "1.0.0");
  EXPECT_TRUE(next->known("aa 96x96"));
  EXPECT_TRUE(next->known("bb 48x48"));
  EXPECT_FALSE(next->known("aa 48x48"));

  // A newer Tolvane may draw what this one refused.
  auto newer = refused_pictures_file(file, "1.1.0");
  EXPECT_FALSE(newer->known("aa 96x96"));
}

TEST(RefusedPicturesFile, AFileThatIsNotOursOrUnreadableHoldsNothing) {
  testsupport::TempDir dir;
  std::string oversized = "tolvane refused pictures 1.0.0\naa 96x96\n";
  oversized.append(2u << 20, 'x');
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"no heading", "aa 96x96\n"},
      {"another heading", "tolvane settings 1.0.0\naa 96x96\n"},
      {"empty", ""},
      {"far too large", oversized},
  };
  for (const auto& c : cases) {
    const std::filesystem::path file = dir.path() / "refused.txt";
    std::ofstream(file, std::ios::binary) << c.text;
    EXPECT_FALSE(refused_pictures_file(file, "1.0.0")->known("aa 96x96")) << c.what;
  }
  EXPECT_FALSE(refused_pictures_file(dir.path() / "missing" / "refused.txt", "1.0.0")->known("aa 96x96"));
}

TEST(RefusedPicturesFile, KeepsTheNewestWhenFull) {
  testsupport::TempDir dir;
  const std::filesystem::path file = dir.path() / "refused.txt";
  {
    auto refused = refused_pictures_file(file, "1.0.0", 3);
    for (const char* identity : {"p0", "p1", "p2", "p3"}) refused->remember(identity);
    EXPECT_FALSE(refused->known("p0"));
    EXPECT_TRUE(refused->known("p1"));
  }
  EXPECT_EQ(read_file(file), "tolvane refused pictures 1.0.0\np1\np2\np3\n");
  // A file holding more than the limit (written with a larger one) keeps its newest too.
  auto next = refused_pictures_file(file, "1.0.0", 2);
  EXPECT_FALSE(next->known("p1"));
  EXPECT_TRUE(next->known("p2"));
  EXPECT_TRUE(next->known("p3"));
}

}  // namespace
}  // namespace tolvane::launcher
