#pragma once
// Short messages that float over the window for a few seconds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolvane::ui {

// A toast keeps its English text and is translated when drawn, so that it always speaks the
// language the window shows, also after that changes.
struct Toast {
  std::string text;           // a backend message, or the interface's own catalog source
  double expiry = 0.0;        // the toolkit's input time, in seconds, at which the toast ends
  bool error = false;         // drawn with the danger accent instead of the success one
  bool catalog_text = false;  // `text` is a catalog source with `fields` for its placeholders
  std::vector<std::pair<std::string, std::string>> fields{};  // placeholder name (no braces), value
  // The toast's own number, which its control is known by while others come and go: never that of
  // a toast raised before it.
  std::uint64_t id = 0;

  friend bool operator==(const Toast&, const Toast&) = default;
};

inline constexpr std::size_t kMaxToasts = 4;
inline constexpr double kErrorToastSeconds = 8.0;
inline constexpr double kInfoToastSeconds = 4.5;

// Appends a toast that ends 8.0 s (error) or 4.5 s after `now`; beyond four the oldest is dropped.
// `text` is a backend message, translated through the catalog's message templates.
void push_toast(std::vector<Toast>& toasts, double now, std::string text, bool error);

// The same for a text of the interface: the English catalog source `english` and the values of
// its placeholders.
void push_catalog_toast(std::vector<Toast>& toasts, double now, std::string english, bool error,
                        std::vector<std::pair<std::string, std::string>> fields = {});

// What the toast says in the current language.
std::string toast_text(const Toast& toast);

// Drops the toasts whose expiry is not after `now`, keeping the others in order.
void drop_expired_toasts(std::vector<Toast>& toasts, double now);

// The earliest expiry of the toasts; none when there is no toast.
std::optional<double> earliest_toast_expiry(const std::vector<Toast>& toasts);

}  // namespace tolvane::ui
