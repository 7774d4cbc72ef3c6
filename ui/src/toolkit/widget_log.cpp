#include "ui/toolkit/widget_log.h"

#include <algorithm>

namespace tolvane::ui {

WidgetRecord label_record(std::string_view text, std::string_view tone, bool enabled) {
  WidgetRecord record;
  record.id = std::string(text);
  record.text = std::string(text);
  record.label = std::string(text);
  record.role = WidgetRole::Label;
  record.enabled = enabled;
  record.tone = std::string(tone);
  return record;
}

const WidgetRecord* WidgetLog::find(std::string_view id) const {
  const auto found = std::find_if(records_.begin(), records_.end(), [&](const WidgetRecord& r) { return r.id == id; });
  return found == records_.end() ? nullptr : &*found;
}

const WidgetRecord* WidgetLog::find_label(std::string_view label) const {
  const auto found =
      std::find_if(records_.begin(), records_.end(), [&](const WidgetRecord& r) { return r.label == label; });
  return found == records_.end() ? nullptr : &*found;
}

const WidgetRecord* WidgetLog::find_uid(std::uint64_t uid) const {
  const auto found =
      std::find_if(records_.begin(), records_.end(), [&](const WidgetRecord& r) { return r.uid == uid; });
  return found == records_.end() ? nullptr : &*found;
}

const WidgetRecord* WidgetLog::focused() const {
  const auto found = std::find_if(records_.begin(), records_.end(), [](const WidgetRecord& r) { return r.focused; });
  return found == records_.end() ? nullptr : &*found;
}

}  // namespace tolvane::ui
