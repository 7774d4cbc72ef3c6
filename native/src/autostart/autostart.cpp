/*
 * Reads and changes whether this program starts at login, with one form of each function for a
 * given store and one for the system's own login item.
 */
#include "native/autostart/autostart.h"

namespace tolvane::native {

bool autostart_enabled(const platform::LoginItemStore& store) { return store.present(); }

Result<void> set_autostart(platform::LoginItemStore& store, bool on, const ProgramLookup& program) {
  Result<void> changed;
  if (on) {
    // Looked up before the store is touched, so a failed lookup leaves the entry unchanged.
    Result<std::filesystem::path> path = program();
    if (!path) return make_error("couldn't find this program (" + path.error() + ")");
    changed = store.write(*path);
  } else {
    changed = store.remove();
  }
  if (!changed) return make_error("couldn't change the startup list (" + changed.error() + ")");
  return {};
}

bool autostart_enabled() { return autostart_enabled(*platform::system_login_item()); }

Result<void> set_autostart(bool on) { return set_autostart(*platform::system_login_item(), on); }

}  // namespace tolvane::native
