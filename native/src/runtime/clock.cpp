#include "native/runtime/clock.h"

#include <chrono>

namespace tolvane::native {

namespace {

// 1970-01-01 counted in 100-nanosecond units from 1601-01-01.
constexpr std::int64_t kUnixEpochIn1601Units = 116444736000000000;
constexpr std::int64_t kUnitsPerSecond = 10000000;

}  // namespace

std::uint64_t unix_seconds_from_1601(std::int64_t hundred_nanoseconds) {
  if (hundred_nanoseconds < kUnixEpochIn1601Units) return 0;
  return static_cast<std::uint64_t>((hundred_nanoseconds - kUnixEpochIn1601Units) / kUnitsPerSecond);
}

std::uint64_t unix_now() {
  using Units = std::chrono::duration<std::int64_t, std::ratio<1, kUnitsPerSecond>>;
  const auto since_1970 =
      std::chrono::duration_cast<Units>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Floor division, so that a clock a fraction of a second before 1970 still reads 0.
  if (since_1970 < 0) return 0;
  return unix_seconds_from_1601(since_1970 + kUnixEpochIn1601Units);
}

}  // namespace tolvane::native
