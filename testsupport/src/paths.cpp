#include "testsupport/paths.h"

#include <cstdlib>

namespace tolvane::testsupport {

std::filesystem::path source_dir() {
  const char* dir = std::getenv("TOLVANE_SOURCE_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

std::filesystem::path shared_dir() {
  const char* dir = std::getenv("TOLVANE_SHARED_DIR");
  return dir ? std::filesystem::path(dir) : source_dir() / ".." / "shared";
}

}  // namespace tolvane::testsupport
