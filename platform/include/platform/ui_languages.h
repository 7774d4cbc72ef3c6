#pragma once
// The interface languages the user prefers, as the operating system tells them.

#include <functional>
#include <string>
#include <vector>

namespace tolvane::platform {

// The user's preferred interface languages, most preferred first, spelled as the system spells
// them: on Windows the user's UI languages ("de-DE", "en-US"); on Linux the LANGUAGE list followed
// by the messages locale from LC_ALL, LC_MESSAGES or LANG ("de_DE.UTF-8"), where LANGUAGE counts
// only while that locale is not C or POSIX, as gettext does. Empty when the system names none or
// cannot be asked.
std::vector<std::string> preferred_ui_languages();

// Runs `body` on a detached thread that debuggers and system tools show under `name`, so a slow
// system query such as the one above stays off the caller's thread. False when no thread could be
// started; naming is best effort.
bool spawn_named_thread(const char* name, std::function<void()> body);

}  // namespace tolvane::platform
