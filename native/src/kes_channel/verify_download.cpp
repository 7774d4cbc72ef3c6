/*
 * Checks a file on disk against an expected size and SHA-256 digest. The length is compared first,
 * so a wrong size is reported without hashing, and the content then goes through the digest block
 * by block. An empty result means that both matched.
 */
#include "native/kes_channel/verify_download.h"

#include <openssl/evp.h>

#include "feed/digest.h"

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tolvane::native {

namespace {

using feed::FeedError;

constexpr std::size_t kBlockBytes = 65'536;

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

}  // namespace

// The expected digest must be lower-case hex, because the final comparison is plain text equality.
std::optional<FeedError> verify_downloaded_file(std::uint64_t expected_size, std::string_view expected_sha256,
                                                const std::filesystem::path& path) {
  // The stream closes the file on every return below.
  std::ifstream file(path, std::ios::binary);
  if (!file) return FeedError::VerificationUnreadable;

  // The length of the file that was opened, not of whatever the path names by now.
  file.seekg(0, std::ios::end);
  // tellg gives -1 on failure, which must be caught before the cast below turns it into a huge
  // unsigned number.
  const std::streamoff length = file.tellg();
  if (!file || length < 0) return FeedError::VerificationUnreadable;
  if (static_cast<std::uint64_t>(length) != expected_size) return FeedError::SizeMismatch;
  file.seekg(0, std::ios::beg);
  if (!file) return FeedError::VerificationUnreadable;

  const DigestContext digest(EVP_MD_CTX_new());
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1) return FeedError::VerificationUnreadable;

  std::vector<char> block(kBlockBytes);
  std::uint64_t total = 0;
  for (;;) {
    // A short last read sets the fail and end flags together, so only bad() signals a real error.
    // A file of 100,000 bytes arrives as 65,536 and then 34,464.
    file.read(block.data(), static_cast<std::streamsize>(block.size()));
    if (file.bad()) return FeedError::VerificationUnreadable;
    const auto count = static_cast<std::uint64_t>(file.gcount());
    // Reached when the size is an exact multiple of the block: the read after the last full block
    // returns nothing.
    if (count == 0) break;
    // The file may have grown since its length was read.
    if (count > expected_size - total) return FeedError::SizeMismatch;
    // The test above keeps total at or below expected_size, so its subtraction cannot wrap around.
    total += count;
    if (EVP_DigestUpdate(digest.get(), block.data(), static_cast<std::size_t>(count)) != 1) {
      return FeedError::VerificationUnreadable;
    }
    if (file.eof()) break;
  }
  if (total != expected_size) return FeedError::SizeMismatch;  // it shrank after its length was read

  std::array<unsigned char, EVP_MAX_MD_SIZE> sum{};
  unsigned int sum_length = 0;
  if (EVP_DigestFinal_ex(digest.get(), sum.data(), &sum_length) != 1) return FeedError::VerificationUnreadable;
  const std::string_view sum_bytes(reinterpret_cast<const char*>(sum.data()), sum_length);
  if (feed::hex_lower(sum_bytes) != expected_sha256) return FeedError::IntegrityFailed;
  return std::nullopt;
}

}  // namespace tolvane::native
