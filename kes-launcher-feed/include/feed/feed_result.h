#pragma once
// FeedResult<T>: the value of a feed operation, or the one FeedError that ended it.

#include <utility>
#include <variant>

#include "feed/feed_error.h"

namespace tolvane::feed {

template <typename T>
class [[nodiscard]] FeedResult {
 public:
  FeedResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  FeedResult(FeedError error) : state_(std::in_place_index<1>, error) {}      // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  FeedError error() const { return std::get<1>(state_); }

 private:
  std::variant<T, FeedError> state_;
};

}  // namespace tolvane::feed
