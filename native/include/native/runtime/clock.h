#pragma once
// The wall clock in whole Unix seconds, as every module of the engine reads it.

#include <cstdint>

namespace tolvane::native {

// Whole seconds since 1970-01-01 UTC from a time in 100-nanosecond units since 1601-01-01 UTC;
// 0 for anything before 1970.
std::uint64_t unix_seconds_from_1601(std::int64_t hundred_nanoseconds);

// The system clock in whole Unix seconds, 0 when it is set before 1970.
std::uint64_t unix_now();

}  // namespace tolvane::native
