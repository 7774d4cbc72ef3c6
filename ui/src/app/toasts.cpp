#include "ui/app/toasts.h"

#include <utility>

namespace tolvane::ui {

void push_toast(std::vector<Toast>& toasts, double now, std::string text, bool error) {
  toasts.push_back({std::move(text), now + (error ? kErrorToastSeconds : kInfoToastSeconds), error});
  if (toasts.size() > kMaxToasts) toasts.erase(toasts.begin());
}

}  // namespace tolvane::ui
