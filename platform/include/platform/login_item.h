#pragma once
// The entry that starts the program, hidden, when the user logs in: the value "Tolvane" under the
// current user's Run key on Windows, the XDG autostart entry "tolvane.desktop" on Linux. Both
// kinds work on any system, so that each is tested everywhere; system_login_item() picks this
// system's.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/registry.h"

namespace tolvane::platform {

inline constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kRunValueName = "Tolvane";
inline constexpr std::string_view kAutostartFileName = "tolvane.desktop";

class LoginItemStore {
 public:
  virtual ~LoginItemStore() = default;
  // Whether the entry exists; what it points to is not looked at. Never fails: an entry that
  // cannot be read counts as absent.
  virtual bool present() const = 0;
  // Writes the entry that starts `program` with "--hidden", replacing an earlier one. The error is
  // the system's text.
  virtual Result<void> write(const std::filesystem::path& program) = 0;
  // Removes the entry; one that is already missing counts as success.
  virtual Result<void> remove() = 0;
};

// The Run value in `registry`: REG_SZ "\"{program}\" --hidden"; any text type reads as present.
std::unique_ptr<LoginItemStore> run_key_login_item(std::shared_ptr<Registry> registry);

// The desktop entry {autostart_folder}/tolvane.desktop with Exec="{program}" --hidden; the folder
// is made when needed.
std::unique_ptr<LoginItemStore> xdg_login_item(std::filesystem::path autostart_folder);

// This system's entry: the Run key of the system registry on Windows; on Linux the autostart
// folder of $XDG_CONFIG_HOME (else ~/.config).
std::unique_ptr<LoginItemStore> system_login_item();

// The program a log-in start runs: the running executable as the system reports it; on Linux the
// AppImage it runs from instead (see appimage_program). The error is the system's text.
Result<std::filesystem::path> login_item_program();

// The AppImage file (`appimage`, from APPIMAGE) when the executable runs from inside that image's
// mount (`mount`, from APPDIR): both absolute and the executable below the mount. None otherwise,
// so that a stray or forged APPIMAGE is never written as the program to start.
std::optional<std::filesystem::path> appimage_program(const std::optional<std::string>& appimage,
                                                      const std::optional<std::string>& mount,
                                                      const std::filesystem::path& executable);

// The Run value's text and the desktop entry's text for `program`. The entry fails for a path
// with a control character, which no Exec line can hold.
std::string run_value_text(const std::filesystem::path& program);
Result<std::string> desktop_entry_text(const std::filesystem::path& program);

}  // namespace tolvane::platform
