#include "ui/views/dialogs/dialog_icons.h"

namespace tolvane::ui {

const native::ProfileIcon* product_icon(std::string_view app_id) {
  for (const native::ProfileIcon& icon : native::active_profile().icons) {
    if (icon.id == app_id) return &icon;
  }
  return nullptr;
}

const native::ProfileIcon& launcher_icon() {
  const native::ProfileIcon& icon = native::active_profile().launcher_icon;
  return icon.bytes.empty() ? native::builtin_profile().launcher_icon : icon;
}

}  // namespace tolvane::ui
