#pragma once
// Opening web links for the user: only absolute http and https addresses reach the platform shell;
// anything else is refused and logged.

#include <functional>
#include <string_view>

#include "base/result.h"
#include "model/web_address.h"

namespace tolvane::ui {

// Which addresses may reach the shell is model::is_web_address, the one rule of the tree.
class UrlOpener {
 public:
  using Open = std::function<Result<void>(std::string_view url)>;

  // `open` hands an address to the desktop; by default the platform shell's.
  explicit UrlOpener(Open open = {});

  // True when the address was handed on. A refused address and a failed hand-over are logged.
  bool open(std::string_view url) const;

 private:
  Open open_;
};

}  // namespace tolvane::ui
