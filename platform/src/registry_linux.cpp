/*
 * Opens the file-kept registry at its default path, or one that refuses writes when no path is
 * found.
 */
#include "registry_tree.h"

namespace tolvane::platform {

std::unique_ptr<Registry> open_system_registry() {
  auto file = default_registry_file();
  if (!file) return open_unavailable_registry("no registry file (" + file.error() + ")");
  return open_file_registry(std::move(*file));
}

}  // namespace tolvane::platform
