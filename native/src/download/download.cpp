#include "native/download/download.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <system_error>

#include "base/ascii.h"
#include "base/trim.h"
#include "base/utf8.h"
#include "download/download_detail.h"
#include "native/http/http.h"
#include "platform/log.h"

namespace tolvane::native {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kUnknownSizeCap = 16 * 1024 * kMiB + kMiB;
constexpr milliseconds kControlPoll{100};
constexpr milliseconds kProgressInterval{50};
constexpr milliseconds kProgressRepeat{1000};
constexpr int kMaxAttempts = 8;

std::optional<std::string_view> stop_request(const JobControl& control) {
  switch (control.load(std::memory_order_relaxed)) {
    case kJobCancel:
      return kDownloadCancelled;
    case kJobPause:
      return kDownloadPaused;
    default:
      return std::nullopt;
  }
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t file_size_or_zero(const fs::path& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<std::uint64_t>(size);
}

enum class Verdict { Complete, Retry, Final, Stop };

struct AttemptOutcome {
  Verdict verdict = Verdict::Retry;
  std::string text;  // the retry or failure text, or the stop word
  // The partial file grew beyond its size before this attempt; a body that starts over from byte
  // 0 counts only once it passes that size.
  bool progressed = false;
  std::optional<PartialWriter::Digest> digest;  // of the partial file, when the body completed
  // A retry that asking again does not change: the certificate or the address was refused.
  bool lasting = false;
};

// Reports progress, Downloading at most every kProgressInterval. A count held back by that
// spacing is reported by `catch_up` once the interval has passed, so the end of a burst is seen
// also when nothing arrives after it; while nothing arrives, the count on disk is told again every
// kProgressRepeat, so that a report a later throttle dropped is made good.
class ProgressReporter {
 public:
  ProgressReporter(const ProgressCallback& callback, const DownloadClock& clock) : callback_(callback), clock_(clock) {}

  void report(ProgressStage stage, std::uint64_t done, std::uint64_t total, std::string reason = {}) {
    const DownloadProgress progress{stage, done, total, std::move(reason)};
    last_ = clock_.now();
    held_ = false;
    latest_ = stage == ProgressStage::Downloading ? std::optional(progress) : std::nullopt;
    if (callback_) callback_(progress);
  }
  void report_throttled(std::uint64_t done, std::uint64_t total) {
    if (clock_.now() - last_ >= kProgressInterval) {
      report(ProgressStage::Downloading, done, total);
    } else {
      latest_ = DownloadProgress{ProgressStage::Downloading, done, total};
      held_ = true;
    }
  }
  // Reports the count held back once its interval has passed, and the count again after a quiet
  // kProgressRepeat.
  void catch_up() {
    if (!latest_) return;
    const auto quiet = clock_.now() - last_;
    if ((held_ && quiet >= kProgressInterval) || quiet >= kProgressRepeat) {
      report(latest_->stage, latest_->done, latest_->total);
    }
  }

 private:
  const ProgressCallback& callback_;
  const DownloadClock& clock_;
  std::chrono::steady_clock::time_point last_{};
  std::optional<DownloadProgress> latest_;  // the last Downloading count known
  bool held_ = false;                       // latest_ has not been reported
};

// One request of the attempt loop: judges the answer's head, then writes its body.
class Attempt final : public ResponseSink {
 public:
  Attempt(const fs::path& partial, std::uint64_t resume_from, std::uint64_t expected_size, const JobControl& control,
          ProgressReporter& progress)
      : partial_(partial),
        resume_from_(resume_from),
        expected_(expected_size),
        control_(control),
        progress_(progress) {}

  AttemptOutcome run(const HttpAgent& agent, std::string_view url) {
    HttpRequest request;
    request.url = std::string(url);
    request.decode_content = false;
    request.headers.emplace_back("Accept-Encoding", "identity");
    if (resume_from_ > 0) request.headers.emplace_back("Range", "bytes=" + std::to_string(resume_from_) + "-");

    const TransferResult transfer = perform(agent.download_agent, request, *this);
    if (!outcome_) {
      switch (transfer.end) {
        case TransferEnd::Unreachable:
          set(Verdict::Retry, transfer.own_words ? transfer.error : "couldn't connect: " + transfer.error);
          outcome_->lasting = transfer.lasting;
          break;
        case TransferEnd::BodyFailed:
          if (writer_) (void)writer_->flush();
          set(Verdict::Retry, "the connection dropped: " + transfer.error);
          outcome_->progressed = position_ > resume_from_;
          break;
        case TransferEnd::Finished:
          finish_body();
          break;
        case TransferEnd::Stopped:
          set(Verdict::Retry, "the transfer stopped");
          break;
      }
    } else if (writer_ && outcome_->verdict != Verdict::Complete) {
      (void)writer_->flush();  // the partial file keeps what arrived
    }
    if (writer_) {
      std::optional<PartialWriter::Digest> digest = writer_->finish();
      if (outcome_->verdict == Verdict::Complete) outcome_->digest = std::move(digest);
      writer_.reset();
    }
    return std::move(*outcome_);
  }

  bool on_head(const ResponseHead& head) override {
    const long status = head.status;
    if (status == 401 || status == 403) {
      return set(Verdict::Retry, "the server refused the download (HTTP " + std::to_string(status) + ")");
    }
    if (status == 404 || status == 410) return set(Verdict::Final, "the file is no longer on the release page");
    if (status == 416 && resume_from_ > 0) return set(Verdict::Complete, {});
    if (status >= 300 && status < 400) {
      // A redirect that reaches the sink was not followed: too many, or to an address refused.
      set(Verdict::Retry, std::string(kRedirectRefused));
      outcome_->lasting = true;
      return false;
    }
    if (status != 200 && status != 206) return set(Verdict::Retry, "HTTP " + std::to_string(status));

    std::uint64_t offset = 0;
    if (status == 200) {
      total_ = expected_;
      if (const std::optional<std::string_view> length = head.header("content-length")) {
        const std::optional<std::uint64_t> value = parse_header_unsigned(*length);
        if (value && *value != 0) total_ = *value;
      }
    } else {
      const std::optional<std::string_view> text = head.header("content-range");
      const std::optional<ContentRange> range = text ? parse_content_range(*text) : std::nullopt;
      if (!range) return set(Verdict::Retry, "the server sent an unreadable partial response");
      total_ = range->total.value_or(expected_);
      offset = range->start;
    }
    if (expected_ != 0 && total_ != expected_) {
      return set(Verdict::Final, "the server offered " + std::to_string(total_) + " bytes, but the release lists " +
                                     std::to_string(expected_));
    }
    if (status == 206 && offset != resume_from_) {
      // Bytes from another offset cannot extend the partial file; start over from byte 0.
      std::error_code ec;
      fs::remove(partial_, ec);
      return set(Verdict::Retry, "the server resumed at byte " + std::to_string(offset) + " instead of byte " +
                                     std::to_string(resume_from_));
    }

    const bool append = status == 206;
    Result<std::unique_ptr<PartialWriter>> writer = PartialWriter::open(partial_, append, resume_from_);
    if (!writer) return set(Verdict::Final, "couldn't save the download (" + writer.error() + ")");
    writer_ = std::move(*writer);
    position_ = append ? resume_from_ : 0;
    const std::uint64_t left = total_ > position_ ? total_ - position_ : 0;
    cap_ = total_ == 0 ? kUnknownSizeCap : saturating_add(left, kMiB);
    progress_.report(ProgressStage::Downloading, position_, total_);
    return true;
  }

  bool on_body(std::string_view bytes) override {
    if (!keep_running()) return false;
    received_ = saturating_add(received_, bytes.size());
    if (received_ > cap_) {
      (void)writer_->flush();
      set(Verdict::Retry, "the connection dropped: the body is longer than " + std::to_string(cap_) + " bytes");
      outcome_->progressed = position_ > resume_from_;
      return false;
    }
    if (Result<void> written = writer_->write(bytes); !written) {
      return set(Verdict::Final, "couldn't save the download (" + written.error() + "). Is the disk full?");
    }
    position_ = saturating_add(position_, bytes.size());
    if (total_ > 0 && position_ > total_) return set(Verdict::Retry, "the server sent more than the file's size");
    progress_.report_throttled(position_, total_);
    return true;
  }

  // Asked at least every 100 ms, also while the server sends nothing.
  bool keep_running() override {
    if (const std::optional<std::string_view> stop = stop_request(control_))
      return set(Verdict::Stop, std::string(*stop));
    progress_.catch_up();
    return true;
  }

 private:
  // Records the outcome; false, so that the transfer stops.
  bool set(Verdict verdict, std::string text) {
    if (!outcome_) outcome_ = AttemptOutcome{verdict, std::move(text), false, std::nullopt, false};
    return false;
  }

  void finish_body() {
    if (!writer_) {
      set(Verdict::Retry, "the server sent no body");
      return;
    }
    if (Result<void> flushed = writer_->flush(); !flushed) {
      set(Verdict::Final, "couldn't save the download (" + flushed.error() + ")");
      return;
    }
    if (total_ > 0 && position_ < total_) {
      set(Verdict::Retry,
          "the connection closed early (" + std::to_string(position_) + " of " + std::to_string(total_) + " bytes)");
      outcome_->progressed = position_ > resume_from_;
      return;
    }
    set(Verdict::Complete, {});
  }

  const fs::path& partial_;
  const std::uint64_t resume_from_;
  const std::uint64_t expected_;
  const JobControl& control_;
  ProgressReporter& progress_;

  std::optional<AttemptOutcome> outcome_;
  std::unique_ptr<PartialWriter> writer_;
  std::uint64_t total_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t received_ = 0;
  std::uint64_t cap_ = 0;
};

// Waits `duration`, looking at the job every 100 ms; the stop word when it asks to stop.
std::optional<std::string_view> wait_between_attempts(std::chrono::seconds duration, const JobControl& control,
                                                      const DownloadClock& clock) {
  const auto deadline = clock.now() + duration;
  while (true) {
    if (const std::optional<std::string_view> stop = stop_request(control)) return stop;
    const auto now = clock.now();
    if (now >= deadline) return std::nullopt;
    clock.sleep_for(std::min(kControlPoll, std::chrono::duration_cast<milliseconds>(deadline - now)));
  }
}

// 1, 2, 4, 8, 16, 30, 30 seconds before attempts 2 to 8.
std::chrono::seconds retry_wait(int attempt) {
  return std::chrono::seconds(std::min(1 << std::min(attempt - 1, 5), 30));
}

// A target that already holds the right bytes is kept, and its time set to now.
bool reuse_existing(const fs::path& target, std::string_view expected_sha256) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(target, ec))) return false;
  {
    std::ofstream touch(target, std::ios::binary | std::ios::app);
    if (!touch) return false;
  }
  fs::last_write_time(target, fs::file_time_type::clock::now(), ec);
  return !ec && file_matches_sha256(target, expected_sha256);
}

void log_line(platform::LogLevel level, const std::string& message) { platform::log(level, kHttpLogTarget, message); }

}  // namespace

Result<void> download_file(const HttpAgent& agent, std::string_view url, const fs::path& target,
                           std::uint64_t expected_size, std::string_view expected_sha256, const JobControl& control,
                           const ProgressCallback& progress_callback, const DownloadClock& clock) {
  const std::string shown_url = redact_url(url);
  const fs::path folder = target.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return make_error("couldn't create " + platform::path_text(folder) + " (" + ec.message() + ")");
  }

  ProgressReporter progress(progress_callback, clock);
  if (reuse_existing(target, expected_sha256)) {
    progress.report(ProgressStage::Downloading, expected_size, expected_size);
    return {};
  }

  const fs::path partial = partial_path(target, expected_size);
  bool restarted = false;
  int attempt = 0;
  std::string final_text;
  // The text of the attempts since the last progress, while every one failed the same lasting way.
  std::optional<std::string> lasting;
  std::string last_reason;  // of the last failed attempt, shown while reconnecting
  while (true) {
    if (const std::optional<std::string_view> stop = stop_request(control)) {
      final_text = *stop;
      break;
    }
    const std::uint64_t have = file_size_or_zero(partial);
    if (attempt >= kMaxAttempts && lasting) {
      // Asking again changes nothing: the download ends with the reason, for the user to act on.
      log_line(platform::LogLevel::Warn,
               shown_url + ": " + *lasting + " after " + std::to_string(attempt) + " attempts; giving up");
      return make_error(std::string(kDownloadFailedPrefix) + *lasting);
    }
    if (attempt >= kMaxAttempts) {
      log_line(platform::LogLevel::Warn,
               shown_url + ": no progress after " + std::to_string(attempt) + " attempts; pausing");
      return make_error(std::string(kDownloadPaused));
    }
    if (attempt > 0) {
      progress.report(ProgressStage::Reconnecting, have, expected_size, last_reason);
      if (const std::optional<std::string_view> stop = wait_between_attempts(retry_wait(attempt), control, clock)) {
        final_text = *stop;
        break;
      }
    }

    AttemptOutcome outcome;
    if (expected_size != 0 && have == expected_size) {
      outcome.verdict = Verdict::Complete;
    } else if (expected_size != 0 && have > expected_size) {
      std::error_code ec;
      fs::remove(partial, ec);
      if (!ec) continue;
      // Counted as a failed attempt, so that a file that cannot be removed does not spin the loop.
      outcome = {Verdict::Retry, "couldn't remove the oversized partial file (" + ec.message() + ")", false,
                 std::nullopt, false};
    } else {
      outcome = Attempt(partial, have, expected_size, control, progress).run(agent, url);
    }

    if (outcome.verdict == Verdict::Retry) {
      log_line(platform::LogLevel::Info, shown_url + ": " + outcome.text + "; retrying");
      last_reason = outcome.text;
      const bool same = attempt == 0 || (lasting && *lasting == outcome.text);
      if (outcome.lasting && same && !outcome.progressed) {
        lasting = outcome.text;
      } else {
        lasting.reset();
      }
      attempt = outcome.progressed ? 1 : attempt + 1;
      continue;
    }
    if (outcome.verdict != Verdict::Complete) {
      final_text = std::move(outcome.text);
      break;
    }

    // Verification. A digest taken while writing stands for the file only when the lengths agree.
    const bool matches = outcome.digest && outcome.digest->length == file_size_or_zero(partial)
                             ? outcome.digest->hex == expected_sha256
                             : file_matches_sha256(partial, expected_sha256);
    if (matches) {
      std::error_code ec;
      fs::rename(partial, target, ec);
      if (ec) return make_error("couldn't save the download (" + ec.message() + ")");
      return {};
    }
    std::error_code ec;
    fs::remove(partial, ec);
    if (restarted) return make_error("the download doesn't match its published checksum, so it wasn't installed");
    restarted = true;
    log_line(platform::LogLevel::Warn, "checksum mismatch for " + shown_url + "; downloading again from the start");
    attempt = 0;
  }

  if (final_text == kDownloadCancelled) {
    std::error_code ec;
    fs::remove(partial, ec);
    return make_error(std::string(kDownloadCancelled));
  }
  if (final_text == kDownloadPaused) return make_error(std::string(kDownloadPaused));
  log_line(platform::LogLevel::Warn, "download of " + shown_url + " failed: " + final_text);
  return make_error(final_text);
}

}  // namespace tolvane::native
