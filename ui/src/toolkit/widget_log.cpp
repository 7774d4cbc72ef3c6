#include "ui/toolkit/widget_log.h"

#include <algorithm>

namespace tolvane::ui {

const WidgetRecord* WidgetLog::find(std::string_view id) const {
  const auto found = std::find_if(records_.begin(), records_.end(), [&](const WidgetRecord& r) { return r.id == id; });
  return found == records_.end() ? nullptr : &*found;
}

const WidgetRecord* WidgetLog::find_label(std::string_view label) const {
  const auto found =
      std::find_if(records_.begin(), records_.end(), [&](const WidgetRecord& r) { return r.label == label; });
  return found == records_.end() ? nullptr : &*found;
}

}  // namespace tolvane::ui
