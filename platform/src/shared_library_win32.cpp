/*
 * Loads a DLL by its UTF-8 name, looks up its exports and unloads it. Each handle has one owner: a
 * move leaves null in the source, and the destructor, move assignment and symbol lookup all pass
 * over a null handle.
 */
#include <windows.h>

#include <utility>

#include "platform/shared_library.h"
#include "system_error.h"
#include "win32_text.h"

namespace tolvane::platform {

namespace {

HMODULE module_of(void* handle) { return static_cast<HMODULE>(handle); }

}  // namespace

Result<SharedLibrary> SharedLibrary::open(const std::string& name) {
  const std::optional<std::wstring> wide = widen(name);
  if (!wide) return make_error("couldn't load " + name + ": the name isn't valid UTF-8");
  // Only the system folders and the program's own: never the current folder, which anyone may fill.
  HMODULE module = LoadLibraryExW(wide->c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (module == nullptr) return make_error("couldn't load " + name + ": " + last_system_error_text());
  return SharedLibrary(module);
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) FreeLibrary(module_of(handle_));
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  // Assigning an object to itself would otherwise unload the module and keep its dead handle.
  if (this != &other) {
    if (handle_ != nullptr) FreeLibrary(module_of(handle_));
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

void* SharedLibrary::symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  // Null when the module doesn't export `name`, so callers must check before use.
  return reinterpret_cast<void*>(GetProcAddress(module_of(handle_), name));
}

}  // namespace tolvane::platform
