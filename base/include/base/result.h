#pragma once
// Result<T, E>: a value, or the error that ended the operation. The default error is a short
// English text, the one that reaches logs and users; a library with its own error vocabulary names
// it as E (the feed library's FeedError). Result<void, E> is success or that error.

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tolvane {

struct Error {
  std::string message;
};

inline Error make_error(std::string message) { return Error{std::move(message)}; }

namespace detail {

// What error() hands out: the text of an Error, else the error itself.
template <typename E>
const auto& error_view(const E& error) {
  if constexpr (std::is_same_v<E, Error>) {
    return error.message;
  } else {
    return error;
  }
}

}  // namespace detail

template <typename T, typename E = Error>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The error text for Error, the error itself for any other E; only when !ok().
  const auto& error() const { return detail::error_view(std::get<1>(state_)); }

 private:
  std::variant<T, E> state_;
};

template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)), failed_(true) {}  // NOLINT
  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const auto& error() const { return detail::error_view(error_); }

 private:
  E error_{};
  bool failed_ = false;
};

// The text of a failed Result<void>, none for success: for records that carry an optional error.
inline std::optional<std::string> error_text(const Result<void>& result) {
  if (result) return std::nullopt;
  return result.error();
}

}  // namespace tolvane
