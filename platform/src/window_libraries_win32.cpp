#include "platform/window_libraries.h"

#include <windows.h>

namespace tolvane::platform {
namespace {

// The first name GLFW tries; it takes the first that loads.
constexpr const wchar_t* kXInput = L"xinput1_4.dll";

bool pin_xinput() {
  // Only the system's own copy, as GLFW gets it; a process without one has nothing to keep.
  HMODULE loaded = LoadLibraryExW(kXInput, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (loaded == nullptr) return true;
  HMODULE pinned = nullptr;
  const bool ok = GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, kXInput, &pinned) != 0;
  FreeLibrary(loaded);
  return ok;
}

}  // namespace

bool keep_window_libraries_loaded() {
  static const bool kept = pin_xinput();
  return kept;
}

}  // namespace tolvane::platform
