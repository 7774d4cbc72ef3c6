#pragma once
// Shared libraries loaded while the program runs, for what only some runs need.

#include <memory>
#include <string>

#include "base/result.h"

namespace tolvane::platform {

class SharedLibrary {
 public:
  // Loads the library by its file name (a soname on Linux, a DLL name on Windows), looked up the
  // system's usual way. The error names the library and gives the system's reason.
  static Result<SharedLibrary> open(const std::string& name);

  ~SharedLibrary();
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The address of the named function or object, in the library or what it loaded with it;
  // nullptr when there is none.
  void* symbol(const char* name) const;

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace tolvane::platform
