// The Value interface of a progress bar: the fraction done, from 0 to 1.

#include <algorithm>
#include <string_view>

#include "accessibility_linux.h"

namespace tolvane::platform {

int append_value_property(sd_bus_message* reply, const AccessibleNode& n, std::string_view name) {
  if (n.role != AccessibleRole::ProgressBar) return 0;
  if (name == "MinimumValue" || name == "MinimumIncrement") return sd_bus_message_append(reply, "v", "d", 0.0);
  if (name == "MaximumValue") return sd_bus_message_append(reply, "v", "d", 1.0);
  if (name == "CurrentValue") return sd_bus_message_append(reply, "v", "d", std::max(0.0, n.progress));
  if (name == "Text") return sd_bus_message_append(reply, "v", "s", "");
  return 0;
}

}  // namespace tolvane::platform
