#pragma once
// Panics: errors that escape a thread body or the program's entry. Every such error is handed to
// one process-wide hook, which the program sets at start-up to log it; until then it is logged
// under the thread's own target.

#include <functional>
#include <string>
#include <string_view>

namespace tolvane::platform {

// Receives the description of one panic: where it happened and what was thrown.
using PanicHook = std::function<void(std::string_view description)>;

// Installs `hook` in place of the previous one, which is dropped (an empty hook restores the
// default). Safe to call from any thread.
void set_panic_hook(PanicHook hook);

// Hands one panic to the hook; without a hook it is logged at error level under `log_target` as
// "internal error: {description}". Never throws.
void report_panic(std::string_view description, std::string_view log_target) noexcept;

// "{where}: {what}", with the text of the exception in flight (call it inside a catch block):
// its what() for a standard exception, "unknown exception" for anything else.
std::string describe_current_exception(std::string_view where);

}  // namespace tolvane::platform
