#pragma once
// The resumable, verified download of one release file: range requests resume a partial file
// kept beside the target, dropped connections are retried with growing waits, the job's pause and
// cancel requests are honoured, and the file is accepted only when its SHA-256 matches.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "native/http/http_agent.h"

namespace tolvane::native {

// One byte per running job, written by the backend and read by the job: 0 run, 1 pause
// requested, 2 cancel requested (any other value counts as run).
using JobControl = std::atomic<std::uint8_t>;
inline constexpr std::uint8_t kJobRun = 0;
inline constexpr std::uint8_t kJobPause = 1;
inline constexpr std::uint8_t kJobCancel = 2;

enum class ProgressStage : std::uint8_t {
  Downloading,
  Reconnecting,
  Verifying,
  WaitingForOtherApp,
  Installing,
  Removing
};

struct DownloadProgress {
  DownloadProgress() = default;
  DownloadProgress(ProgressStage stage, std::uint64_t done, std::uint64_t total, std::string reason = {})
      : stage(stage), done(done), total(total), reason(std::move(reason)) {}

  ProgressStage stage = ProgressStage::Downloading;
  std::uint64_t done = 0;
  std::uint64_t total = 0;  // 0 when the size is not known
  // Reconnecting: why the last attempt failed, in the words the download ends with.
  std::string reason;

  friend bool operator==(const DownloadProgress&, const DownloadProgress&) = default;
};

using ProgressCallback = std::function<void(const DownloadProgress&)>;

// The returned texts for a cancel and for a pause; callers tell them from failures by these.
inline constexpr std::string_view kDownloadCancelled = "cancelled";
inline constexpr std::string_view kDownloadPaused = "paused";
// The start of the text a download ends with when every attempt failed the same lasting way (the
// certificate, a redirect, an oversized header); the reason follows.
inline constexpr std::string_view kDownloadFailedPrefix = "the download failed: ";
// The reason of a redirect that is not followed: past the limit, to another scheme than HTTP and
// HTTPS, or from HTTPS to plain HTTP.
inline constexpr std::string_view kRedirectRefused = "the server redirected to an address that isn't allowed";

// The monotonic clock and the sleeps of the download loop; tests replace it so that waits pass
// without real time.
class DownloadClock {
 public:
  virtual ~DownloadClock() = default;
  virtual std::chrono::steady_clock::time_point now() const { return std::chrono::steady_clock::now(); }
  virtual void sleep_for(std::chrono::milliseconds duration) const;
};

// Brings `url` to `target` through the agent's download configuration. `expected_size` 0 means
// not given; `expected_sha256` is 64 lower-case hex digits. Progress is reported on the calling
// thread, Downloading at most every 50 ms; the bytes on disk are reported within 150 ms of their
// arrival and again every second while the server sends nothing. Ends with success, kDownloadCancelled (partial file
// removed), kDownloadPaused (partial file kept, also after eight attempts without progress) or a
// failure text (partial file kept).
Result<void> download_file(const HttpAgent& agent, std::string_view url, const std::filesystem::path& target,
                           std::uint64_t expected_size, std::string_view expected_sha256, const JobControl& control,
                           const ProgressCallback& progress, const DownloadClock& clock = DownloadClock());

// The partial file beside `target`: its name followed by ".{expected_size}.part".
std::filesystem::path partial_path(const std::filesystem::path& target, std::uint64_t expected_size);

// The partial file's size when it exists and is not empty.
std::optional<std::uint64_t> partial_download_size(const std::filesystem::path& target, std::uint64_t expected_size);

// Removes the partial file (a failure there is ignored), then the target; the result is the
// target's removal.
Result<void> discard_download(const std::filesystem::path& target, std::uint64_t expected_size);

// 64 lower-case hex digits of the file's SHA-256, or "couldn't read {} ({})".
Result<std::string> sha256_file_hex(const std::filesystem::path& path);

// True only when the file's digest text equals `expected_hex` byte for byte.
bool file_matches_sha256(const std::filesystem::path& path, std::string_view expected_hex);

// Removes, from `folder`, partial files older than `partial_age_limit` (at once when badly
// named) and other files older than `other_age_limit`. Files younger than a minute, files dated
// in the future, folders and links stay.
void prune_stale_downloads(const std::filesystem::path& folder, std::chrono::seconds partial_age_limit,
                           std::chrono::seconds other_age_limit);

}  // namespace tolvane::native
