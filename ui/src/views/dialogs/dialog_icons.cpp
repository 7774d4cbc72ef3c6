/*
 * Picks icons from a brand profile: a product's by its app id, null if there is none, and the
 * launcher's, with the built-in profile's standing in when it has no bytes.
 */
#include "ui/views/dialogs/dialog_icons.h"

namespace tolvane::ui {

const model::ProfileIcon* product_icon(const model::BrandProfile& profile, std::string_view app_id) {
  for (const model::ProfileIcon& icon : profile.icons) {
    if (icon.id == app_id) return &icon;
  }
  return nullptr;
}

const model::ProfileIcon& launcher_icon(const model::BrandProfile& profile) {
  const model::ProfileIcon& icon = profile.launcher_icon;
  return icon.bytes.empty() ? model::builtin_profile().launcher_icon : icon;
}

}  // namespace tolvane::ui
