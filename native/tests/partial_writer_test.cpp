/*
 * Writes partial download files through PartialWriter, which hashes on a thread of its own, and
 * checks the digest of a resumed file and the error that follows when hashing fails.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "download/download_detail.h"
#include "download/sha256_stream.h"
#include "testsupport/log_capture.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

TEST(PartialWriter, HashesWhatItWritesAfterTheKeptPrefix) {
  testsupport::TempDir dir;
  const std::filesystem::path file = dir.path() / "app.msi.part";
  const std::string prefix(100'000, 'p');
  // 3145745 bytes, an odd number, so the data can't end on the edge of an even-sized block and the
  // last piece has to be hashed as well.
  const std::string body(3 * 1024 * 1024 + 17, 'b');
  {
    Result<std::unique_ptr<PartialWriter>> first = PartialWriter::open(file, false, 0);
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE((*first)->write(prefix));
    ASSERT_TRUE((*first)->flush());
    ASSERT_TRUE((*first)->finish());
  }
  // This writer never saw the 100000 bytes written above, so the digest below comes out right only
  // if the kept part of the file is hashed too.
  Result<std::unique_ptr<PartialWriter>> writer = PartialWriter::open(file, true, prefix.size());
  ASSERT_TRUE(writer) << writer.error();
  ASSERT_TRUE((*writer)->write(body));
  ASSERT_TRUE((*writer)->flush());
  const std::optional<PartialWriter::Digest> digest = (*writer)->finish();
  ASSERT_TRUE(digest);
  Sha256Stream expected;
  expected.update(prefix + body);
  EXPECT_EQ(digest->hex, expected.finish_hex());
  EXPECT_EQ(digest->length, prefix.size() + body.size());
}

TEST(PartialWriter, AHashingThreadThatDiesFailsTheWriteInsteadOfLeavingItWaiting) {
  testsupport::LogCapture log;
  testsupport::TempDir dir;
  Result<std::unique_ptr<PartialWriter>> writer = PartialWriter::open(
      dir.path() / "app.msi.part", false, 0, [](std::string_view) { throw std::runtime_error("hasher lost"); });
  ASSERT_TRUE(writer) << writer.error();
  // Far more than the blocks in flight, so that the writer needs blocks back from the hasher.
  const std::string chunk(64 * 1024, 'x');
  Result<void> written;
  // Up to 4 MiB in 64 KiB pieces. The first writes may still succeed before the failure is
  // noticed, so the loop goes on until one of them fails.
  for (int i = 0; i < 64 && written; ++i) written = (*writer)->write(chunk);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "the checksum of the download stopped (an internal error)");
  EXPECT_FALSE((*writer)->flush());
  EXPECT_FALSE((*writer)->finish());

  bool reported = false;
  // The caller gets only the general message, so the hasher's own words have to reach the log as
  // an error.
  for (const testsupport::LoggedLine& line : log.lines()) {
    reported =
        reported || (line.level == platform::LogLevel::Error && line.message.find("hasher lost") != std::string::npos);
  }
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace tolvane::native
