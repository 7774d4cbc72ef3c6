#pragma once
// The uninstall dialog's explanation: how the app goes away on this system.

#include <optional>
#include <string_view>

#include "model/installed_app.h"

namespace tolvane::ui {

// The English sentence for the app's installed record (none: not installed), by its origin.
std::string_view uninstall_sentence(const std::optional<model::InstalledApp>& installed);

}  // namespace tolvane::ui
