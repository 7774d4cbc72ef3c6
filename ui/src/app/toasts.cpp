#include "ui/app/toasts.h"

#include <algorithm>
#include <utility>

namespace tolvane::ui {

void push_toast(std::vector<Toast>& toasts, double now, std::string text, bool error) {
  toasts.push_back({std::move(text), now + (error ? kErrorToastSeconds : kInfoToastSeconds), error});
  if (toasts.size() > kMaxToasts) toasts.erase(toasts.begin());
}

void drop_expired_toasts(std::vector<Toast>& toasts, double now) {
  std::erase_if(toasts, [now](const Toast& toast) { return toast.expiry <= now; });
}

std::optional<double> earliest_toast_expiry(const std::vector<Toast>& toasts) {
  if (toasts.empty()) return std::nullopt;
  return std::min_element(toasts.begin(), toasts.end(),
                          [](const Toast& a, const Toast& b) { return a.expiry < b.expiry; })
      ->expiry;
}

}  // namespace tolvane::ui
