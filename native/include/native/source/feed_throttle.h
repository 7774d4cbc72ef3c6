#pragma once
// The back-off of the release-information service: how long to wait before the next request,
// and what each answer does to that. The lasting part survives restarts in feed-throttle.json.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tolvane::native {

struct FeedThrottle {
  std::deque<std::int64_t> recent;  // Unix seconds of the requests of the last minute, oldest first
  std::filesystem::path path;       // feed-throttle.json
  std::int64_t not_before = 0;      // no request before this Unix time; 0: none
  std::uint32_t failures = 0;       // failed answers in a row
  std::uint32_t throttles = 0;      // overload answers in a row
  std::uint32_t requests = 0;       // requests of this run, counted until `strict`
  // Set for the rest of the run at the tenth request, the first success or the first overload:
  // then at most one request a minute, and failures back off by minutes.
  bool strict = false;
};

// How one feed request was answered.
struct FeedAnswer {
  enum class Kind : std::uint8_t { Ok, Failed, Throttled };  // Throttled: HTTP 429
  Kind kind = Kind::Ok;
  std::optional<std::int64_t> delay;  // seconds the server asked for
};

// The state at start-up; a missing, unreadable or invalid file gives all zeros, and a stored
// not_before before 2000 or more than 12 hours after `now` counts as none.
FeedThrottle load_feed_throttle(const std::filesystem::path& path, std::int64_t now);
// The same for the file's text; an empty text stands for a missing or unreadable file.
FeedThrottle feed_throttle_from_text(std::string_view text, const std::filesystem::path& path, std::int64_t now);

// Seconds to wait before the next request may go out (never negative); no value of the state or
// the clock overflows it.
std::int64_t throttle_wait(const FeedThrottle& state, std::int64_t now);

// Records a request going out now.
void note_feed_request(FeedThrottle& state, std::int64_t now);

// Applies an answer; `r` is a jitter fraction in [0, 1). Saves the file when the lasting values
// changed (a failed save is logged; the state keeps the new values).
void record_feed_answer(FeedThrottle& state, const FeedAnswer& answer, std::int64_t now, double r);

// A uniform value in [0, 1) with 53 random bits, from a per-thread generator.
double random_fraction();

}  // namespace tolvane::native
