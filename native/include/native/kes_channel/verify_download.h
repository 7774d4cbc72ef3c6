#pragma once
// The check of a downloaded installer against the signed channel entry that authorises it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "feed/feed_error.h"

namespace tolvane::native {

// Checks the file as it lies on disk now: its length must be `expected_size` and the lower-case
// hexadecimal SHA-256 of its bytes must equal `expected_sha256` byte for byte (the channel keeps its
// digests in lower case). None when the file is verified; else SizeMismatch, IntegrityFailed or
// VerificationUnreadable. Reads the file once in 64 KiB blocks and changes nothing.
std::optional<feed::FeedError> verify_downloaded_file(std::uint64_t expected_size, std::string_view expected_sha256,
                                                      const std::filesystem::path& path);

}  // namespace tolvane::native
