#pragma once
// Pieces the download shares between its files.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "native/log_targets.h"
#include "platform/path_text.h"

namespace tolvane::native {

inline constexpr std::string_view kHttpLogTarget = log_targets::kHttp;

// The system's words for an errno value.
std::string errno_text(int error);

// Writes the body of one attempt into the partial file through a few small blocks (1 MiB in all,
// whatever the file size) and hashes what it writes on a thread of its own, so that a completed
// file needs no second read to verify.
class PartialWriter {
 public:
  // Called on the hashing thread with each piece before it is hashed; what it throws ends that
  // thread as a panic (tests stop the thread through it).
  using HashWatch = std::function<void(std::string_view piece)>;

  // Opens `path` for appending after its first `offset` bytes (hashed first), or, when `append`
  // is false, recreates it empty. The error is the system's text.
  static Result<std::unique_ptr<PartialWriter>> open(const std::filesystem::path& path, bool append,
                                                     std::uint64_t offset, HashWatch watch = {});
  ~PartialWriter();
  PartialWriter(const PartialWriter&) = delete;
  PartialWriter& operator=(const PartialWriter&) = delete;

  // Takes the bytes; full blocks go to the file. The error is the system's text, or says that
  // the hashing thread stopped.
  Result<void> write(std::string_view bytes);
  // Writes what is buffered and hands the file to the system. The error is the system's text.
  Result<void> flush();
  // After a successful flush: the SHA-256 hex of the file as written and its length; none when
  // the earlier part of the file could not be read back, a write failed or the hashing stopped.
  struct Digest {
    std::string hex;
    std::uint64_t length = 0;
  };
  std::optional<Digest> finish();

 private:
  PartialWriter();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tolvane::native
