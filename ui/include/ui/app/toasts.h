#pragma once
// Short messages that float over the window for a few seconds.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::ui {

struct Toast {
  std::string text;
  double expiry = 0.0;  // the toolkit's input time, in seconds, at which the toast ends
  bool error = false;   // drawn with the danger accent instead of the success one

  friend bool operator==(const Toast&, const Toast&) = default;
};

inline constexpr std::size_t kMaxToasts = 4;
inline constexpr double kErrorToastSeconds = 8.0;
inline constexpr double kInfoToastSeconds = 4.5;

// Appends a toast that ends 8.0 s (error) or 4.5 s after `now`; beyond four the oldest is dropped.
void push_toast(std::vector<Toast>& toasts, double now, std::string text, bool error);

// Drops the toasts whose expiry is not after `now`, keeping the others in order.
void drop_expired_toasts(std::vector<Toast>& toasts, double now);

// The earliest expiry of the toasts; none when there is no toast.
std::optional<double> earliest_toast_expiry(const std::vector<Toast>& toasts);

}  // namespace tolvane::ui
