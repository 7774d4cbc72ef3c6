#pragma once
// What the benchmarks measure with: the calling thread's own CPU time, so that other processes on
// a busy machine count only through the caches they share, and the median and spread of figures
// taken round by round. Header only, so that a benchmark needs no test library.

#include <algorithm>
#include <ctime>
#include <vector>

namespace tolvane::testsupport {

// Seconds of CPU time the calling thread has used.
inline double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  if (n == 0) return 0;
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Spread {
  double median = 0;
  double low = 0;
  double high = 0;
};

// The median, lowest and highest of `values`; zeros when there are none.
inline Spread spread_of(const std::vector<double>& values) {
  if (values.empty()) return {};
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return {median(values), *low, *high};
}

}  // namespace tolvane::testsupport
