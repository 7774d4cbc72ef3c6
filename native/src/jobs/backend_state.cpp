/*
 * Copies single pieces out of the shared backend state: the preferences, an installed app or a
 * manifest record. The lookups run inside with() and return copies, so a caller keeps no reference
 * into the maps afterwards. An unknown id gives nullopt.
 */
#include "native/jobs/backend_state.h"

namespace tolvane::native {

InstallPreferences preferences_snapshot(BackendState& state) { return state.preferences.copy(); }

std::optional<model::InstalledApp> find_installed(BackendState& state, std::string_view app_id) {
  return state.installed.with([&](const auto& installed) -> std::optional<model::InstalledApp> {
    const auto found = installed.find(std::string(app_id));
    if (found == installed.end()) return std::nullopt;
    return found->second;
  });
}

std::optional<model::Record> find_manifest_record(BackendState& state, std::string_view app_id) {
  return state.manifest.with([&](const model::Manifest& manifest) -> std::optional<model::Record> {
    const auto found = manifest.apps.find(std::string(app_id));
    if (found == manifest.apps.end()) return std::nullopt;
    return found->second;
  });
}

}  // namespace tolvane::native
