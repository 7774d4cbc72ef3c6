#include <windows.h>

#include "testsupport/wine.h"

namespace tolvane::testsupport {

bool running_under_wine() {
  // Wine's ntdll exports its version; Windows' does not.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace tolvane::testsupport
