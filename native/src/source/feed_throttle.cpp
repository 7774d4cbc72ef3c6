/*
 * Decides how long to wait before the next feed request and keeps the part of that decision that
 * outlives a restart in a small JSON file. Loading turns the file's text into a FeedThrottle; a
 * caller then asks throttle_wait for the seconds left, reports a request with note_feed_request
 * and its result with record_feed_answer, which works out the backoff and saves it. The earliest
 * next time and two counters are stored, while the recent request times and the strict flag stay
 * in memory. Times are Unix seconds passed in by the caller, and sums on them saturate instead of
 * overflowing.
 */
#include "native/source/feed_throttle.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "model/json.h"
#include "native/log_targets.h"
#include "native/store/store.h"
#include "platform/log.h"

namespace tolvane::native {
namespace {

constexpr std::string_view kLogTarget = log_targets::kFeedThrottle;
constexpr std::int64_t kWindow = 60;
// Twelve hours: a stored time further ahead of the load time than this is dropped.
constexpr std::int64_t kLongestStoredWait = 43'200;
// 2000-01-01T00:00:00Z: a stored time before it comes from a damaged file, not from this program.
constexpr std::int64_t kEarliestStoredTime = 946'684'800;
constexpr std::int64_t kLongestServerDelay = 86'400;
constexpr std::uint32_t kLooseQuota = 10;

// The persisted part of the state. The comparison lets record_feed_answer skip the write when an
// answer changed none of it.
struct Saved {
  std::int64_t not_before = 0;
  std::uint32_t failures = 0;
  std::uint32_t throttles = 0;
  friend bool operator==(const Saved&, const Saved&) = default;
};

Saved parse_saved(std::string_view text) {
  Result<model::JsonValue> document = model::parse_json(text);
  if (!document || document->type() != model::JsonType::Object) return {};
  Saved saved;
  // One field that can't be read discards the whole record, so a mix of stored and default values
  // is not used.
  const Result<void> read = model::read_json_record(*document, {model::json_defaulted("not_before", saved.not_before),
                                                                model::json_defaulted("failures", saved.failures),
                                                                model::json_defaulted("throttles", saved.throttles)});
  return read ? saved : Saved{};
}

std::string serialize_saved(const Saved& saved) {
  return "{\"not_before\":" + std::to_string(saved.not_before) + ",\"failures\":" + std::to_string(saved.failures) +
         ",\"throttles\":" + std::to_string(saved.throttles) + "}";
}

// Stops at the largest value, since wrapping to 0 would restart the backoff at its shortest step.
std::uint32_t grown(std::uint32_t count) {
  return count == std::numeric_limits<std::uint32_t>::max() ? count : count + 1;
}

// Rounded half away from zero; NaN counts as 0 and values beyond 64 bits saturate.
std::int64_t rounded_seconds(double seconds) {
  if (std::isnan(seconds)) return 0;
  const double value = std::round(seconds);
  // The bound is 2^63, the first double past the 64-bit range; casting it or more would be
  // undefined.
  if (value >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  // An addition overflows only when both operands have the same sign, so the sign of b tells which
  // end was passed.
  if (__builtin_add_overflow(a, b, &sum))
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return sum;
}

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) {
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return difference;
}

std::int64_t doubled_capped(std::int64_t base, std::uint32_t times, std::int64_t cap) {
  // The shift stops at 16 so that it stays defined for large counts. With base 120 and cap 3,600,
  // times 3 gives 960, and times 5 gives 3,840, cut to 3,600.
  return std::min(base << std::min<std::uint32_t>(times, 16), cap);
}

std::optional<std::int64_t> usable_server_delay(const std::optional<std::int64_t>& delay) {
  if (delay && *delay >= 0 && *delay <= kLongestServerDelay) return delay;
  return std::nullopt;
}

}  // namespace

FeedThrottle load_feed_throttle(const std::filesystem::path& path, std::int64_t now) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A read that broke off may have left part of the file, which is dropped rather than parsed.
  if (in.bad()) text.clear();
  return feed_throttle_from_text(text, path, now);
}

FeedThrottle feed_throttle_from_text(std::string_view text, const std::filesystem::path& path, std::int64_t now) {
  const Saved saved = parse_saved(text);
  FeedThrottle state;
  state.path = path;
  // A time outside the sane range counts as none, so no stored value can shut the feed out.
  const bool sane =
      saved.not_before >= kEarliestStoredTime && saved.not_before <= saturating_add(now, kLongestStoredWait);
  state.not_before = sane ? saved.not_before : 0;
  // The counters are kept even when the time is dropped, so the next bad answer continues the
  // doubling.
  state.failures = saved.failures;
  state.throttles = saved.throttles;
  return state;
}

std::int64_t throttle_wait(const FeedThrottle& state, std::int64_t now) {
  std::vector<std::int64_t> window;
  for (std::int64_t t : state.recent) {
    if (saturating_sub(now, t) < kWindow) window.push_back(t);
  }
  std::int64_t until = state.not_before;
  if (!window.empty()) {
    const std::size_t quota = state.strict ? 1 : kLooseQuota;
    // The request that lies quota places from the end must be a full window old before another may
    // go. Strict: a last request at 100 holds the next until 160. Loose: with 12 in the window,
    // the third oldest decides.
    if (window.size() >= quota) until = std::max(until, saturating_add(window[window.size() - quota], kWindow));
    if (!state.strict) {
      // The gap after the last request is 1, 2, 4 and so on up to 32 seconds as failures go from 0
      // to 5.
      const std::int64_t spacing = std::int64_t{1} << std::min<std::uint32_t>(state.failures, 5);
      until = std::max(until, saturating_add(window.back(), spacing));
    }
  }
  return std::max<std::int64_t>(saturating_sub(until, now), 0);
}

void note_feed_request(FeedThrottle& state, std::int64_t now) {
  state.recent.push_back(now);
  while (!state.recent.empty() && saturating_sub(now, state.recent.front()) >= kWindow) state.recent.pop_front();
  // Counting stops once strict is set, and no function here clears it again.
  if (!state.strict && ++state.requests >= kLooseQuota) state.strict = true;
}

void record_feed_answer(FeedThrottle& state, const FeedAnswer& answer, std::int64_t now, double r) {
  // Taken before the counters grow: the doubling uses the old count, so a first failure waits the
  // plain base.
  const Saved before{state.not_before, state.failures, state.throttles};
  switch (answer.kind) {
    case FeedAnswer::Kind::Ok:
      state.strict = true;
      state.not_before = 0;
      state.failures = 0;
      state.throttles = 0;
      break;
    case FeedAnswer::Kind::Failed: {
      state.failures = grown(state.failures);
      state.throttles = 0;
      // In loose mode the base is 0, which leaves the delay to the server and to the spacing in
      // throttle_wait. In strict mode after one earlier failure it is 240, which r from 0 to 1
      // spreads over 192 to 288 seconds.
      const std::int64_t base = state.strict ? doubled_capped(120, before.failures, 3'600) : 0;
      const std::int64_t jittered = rounded_seconds(static_cast<double>(base) * (0.8 + 0.4 * r));
      const std::int64_t server = usable_server_delay(answer.delay).value_or(0);
      state.not_before = saturating_add(now, std::max(server, jittered));
      break;
    }
    case FeedAnswer::Kind::Throttled: {
      state.throttles = grown(state.throttles);
      state.strict = true;
      const std::int64_t base = doubled_capped(900, before.throttles, 21'600);
      const std::optional<std::int64_t> server = usable_server_delay(answer.delay);
      const std::int64_t chosen = server && *server > base ? *server : base;
      // The jitter only lengthens the wait here, so a server's delay is not undercut: 900 becomes
      // 900 to 1,350 seconds for r from 0 to 1.
      state.not_before = saturating_add(now, rounded_seconds(static_cast<double>(chosen) * (1.0 + 0.5 * r)));
      break;
    }
  }
  const Saved after{state.not_before, state.failures, state.throttles};
  if (after == before) return;
  // A failed save is only logged; the new backoff still holds in memory.
  const Result<void> written = write_atomic(state.path, serialize_saved(after));
  if (!written)
    platform::log(platform::LogLevel::Warn, kLogTarget, "couldn't save the Kesmark API backoff: " + written.error());
}

double random_fraction() {
  thread_local std::mt19937_64 generator{[] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }()};
  // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53: the result
  // runs from 0 up to but not including 1.
  return static_cast<double>(generator() >> 11) * 0x1.0p-53;
}

}  // namespace tolvane::native
