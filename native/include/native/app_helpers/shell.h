#pragma once
// The desktop shell: showing a file in the file manager, opening web addresses and starting
// installed programs.

#include <memory>
#include <string_view>

#include "base/result.h"
#include "platform/environment.h"
#include "platform/process.h"

namespace tolvane::native {

class Shell {
 public:
  virtual ~Shell() = default;

  // Shows the file selected in the file manager.
  virtual Result<void> open_path(std::string_view path) = 0;
  // Starts a prepared command without waiting for it; the error is the starter's text.
  virtual Result<void> start(platform::Command command) = 0;
  // True when this process runs in a Flatpak sandbox, where programs start on the host.
  virtual bool inside_flatpak() = 0;
};

// This computer's file manager and process starter.
std::shared_ptr<Shell> system_shell();

// Opens a web address (model::is_web_address) for the user, in the desktop's browser. Anything
// else is logged and refused with "{} isn't a web address".
Result<void> open_web_address(std::string_view address);

// Shows the file selected in its folder. A path that is not UTF-8, holds a double quote or does
// not exist is refused with "{} isn't a usable path".
Result<void> open_path(std::string_view path);

// True when "FLATPAK_ID" is set (even empty) or "/.flatpak-info" exists.
bool inside_flatpak(const platform::EnvironmentLookup& environment = platform::environment_variable);

}  // namespace tolvane::native
