#pragma once
// The rule for addresses handed to the desktop to open: web addresses only, never a file, a
// program or another scheme.

#include <string_view>

namespace tolvane::model {

// An absolute http or https address: the scheme in any case, "://", a host (after any user part,
// before any port; an IPv6 host in brackets), valid UTF-8 with no white space or control
// character anywhere.
bool is_web_address(std::string_view address);

}  // namespace tolvane::model
