#include "ui/app/toasts.h"

#include <algorithm>
#include <utility>

#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {

namespace {

void push(std::vector<Toast>& toasts, Toast toast) {
  // From the input time in microseconds, which only grows, and past every toast still shown: two
  // toasts of one frame differ, and none takes the number of one that has gone.
  // (At `push` the expiry still holds the input time.)
  toast.id = static_cast<std::uint64_t>(std::clamp(toast.expiry, 0.0, 1e12) * 1e6);
  for (const Toast& shown : toasts) toast.id = std::max(toast.id, shown.id + 1);
  toast.expiry += toast.error ? kErrorToastSeconds : kInfoToastSeconds;
  toasts.push_back(std::move(toast));
  if (toasts.size() > kMaxToasts) toasts.erase(toasts.begin());
}

}  // namespace

void push_toast(std::vector<Toast>& toasts, double now, std::string text, bool error) {
  push(toasts, {std::move(text), now, error, false, {}});
}

void push_catalog_toast(std::vector<Toast>& toasts, double now, std::string english, bool error,
                        std::vector<std::pair<std::string, std::string>> fields) {
  push(toasts, {std::move(english), now, error, true, std::move(fields)});
}

std::string toast_text(const Toast& toast) {
  if (!toast.catalog_text) return tr_message(toast.text);
  std::vector<Placeholder> pairs;
  pairs.reserve(toast.fields.size());
  for (const auto& [name, value] : toast.fields) pairs.emplace_back(name, value);
  return fill_placeholders(tr(toast.text), pairs);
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
