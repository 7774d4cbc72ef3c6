#pragma once
// The system's own log-in entry as a test sees it: the XDG autostart file in a temporary
// configuration folder on Linux, the Run value of the (Wine prefix's) registry on Windows. Made
// absent when the test starts and removed when it ends.

#include <optional>
#include <string>

namespace tolvane::launcher::testing {

class SystemLoginEntry {
 public:
  SystemLoginEntry();
  ~SystemLoginEntry();
  SystemLoginEntry(const SystemLoginEntry&) = delete;
  SystemLoginEntry& operator=(const SystemLoginEntry&) = delete;

  // The entry's command line ("Exec" of the desktop file, the Run value's text); none when absent.
  std::optional<std::string> command() const;
};

}  // namespace tolvane::launcher::testing
