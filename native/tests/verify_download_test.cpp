/*
 * Checks verify_downloaded_file against real files in a temporary folder. One test runs a table of
 * contents, each with an entry's size and digest, and expects either no error or a particular
 * FeedError. The other asks for a file that was never written. Contents come from a computed
 * pattern, so every run uses the same bytes.
 */
#include "native/kes_channel/verify_download.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "test_files.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

using feed::FeedError;
using test_files::sha256_hex;
using test_files::write_file;
using testsupport::TempDir;

// Bytes that differ from block to block, so that a block hashed twice or skipped changes the digest.
std::string pattern(std::size_t length) {
  std::string bytes(length, '\0');
  // 131 is odd, so the first term repeats every 256 bytes and alone would make all 65,536-byte
  // blocks equal. The second term adds the block's index: byte 0 is 0, byte 65,536 is 1.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 131 + i / 65'536) & 0xFF);
  return bytes;
}

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

TEST(VerifyDownloadedFile, Outcomes) {
  struct Case {
    std::string name;
    std::string content;
    std::uint64_t size;  // the entry's size
    std::string digest;  // the entry's digest
    std::optional<FeedError> expected;
  };
  const std::string small = pattern(1000);
  std::string one_byte_off = small;
  // Flipping one bit keeps the length at 1000, so only the digest can reveal the change.
  one_byte_off[517] = static_cast<char>(one_byte_off[517] ^ 0x01);
  const std::string block = pattern(65'536);
  const std::string block_and_one = pattern(65'537);
  const std::string three_blocks = pattern(3 * 65'536 + 17);
  // Size-mismatch rows carry the content's true digest, so only the size can fail them. The 63-
  // and 65-digit digests would catch a comparison that stops at the shorter text.
  const std::vector<Case> cases = {
      {"verified", small, small.size(), sha256_hex(small), std::nullopt},
      {"empty file", "", 0, sha256_hex(""), std::nullopt},
      {"exactly one block", block, block.size(), sha256_hex(block), std::nullopt},
      {"one block and one byte", block_and_one, block_and_one.size(), sha256_hex(block_and_one), std::nullopt},
      {"several blocks", three_blocks, three_blocks.size(), sha256_hex(three_blocks), std::nullopt},
      {"one byte longer than the entry", small, small.size() - 1, sha256_hex(small), FeedError::SizeMismatch},
      {"one byte shorter than the entry", small, small.size() + 1, sha256_hex(small), FeedError::SizeMismatch},
      {"empty file, entry not empty", "", 1, sha256_hex(""), FeedError::SizeMismatch},
      {"one byte different", one_byte_off, small.size(), sha256_hex(small), FeedError::IntegrityFailed},
      {"upper-case digest of the right bytes", small, small.size(), upper(sha256_hex(small)),
       FeedError::IntegrityFailed},
      {"digest cut short", small, small.size(), sha256_hex(small).substr(0, 63), FeedError::IntegrityFailed},
      {"digest with more after it", small, small.size(), sha256_hex(small) + "0", FeedError::IntegrityFailed},
      {"empty digest", small, small.size(), "", FeedError::IntegrityFailed},
  };
  TempDir scratch;
  for (const Case& c : cases) {
    const std::filesystem::path file = write_file(scratch.path(), "download.bin", c.content);
    EXPECT_EQ(verify_downloaded_file(c.size, c.digest, file), c.expected) << c.name;
    // The check changes nothing.
    EXPECT_EQ(test_files::read_file(file), c.content) << c.name;
  }
}

TEST(VerifyDownloadedFile, MissingFileCannotBeRead) {
  TempDir scratch;
  // Size 0 and the digest of no bytes would suit an empty file, so treating a missing file as
  // empty would fail here.
  EXPECT_EQ(verify_downloaded_file(0, sha256_hex(""), scratch.path() / "not-there.msi"),
            FeedError::VerificationUnreadable);
}

}  // namespace
}  // namespace tolvane::native
