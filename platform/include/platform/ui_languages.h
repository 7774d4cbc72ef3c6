#pragma once
// The interface languages the user prefers, as the operating system tells them.

#include <string>
#include <vector>

namespace tolvane::platform {

// The user's preferred interface languages, most preferred first, spelled as the system spells
// them: on Windows the user's UI languages ("de-DE", "en-US"); on Linux the LANGUAGE list followed
// by the messages locale from LC_ALL, LC_MESSAGES or LANG ("de_DE.UTF-8"), where LANGUAGE counts
// only while that locale is not C or POSIX, as gettext does. Empty when the system names none or
// cannot be asked.
std::vector<std::string> preferred_ui_languages();

// Names the calling thread for debuggers and system tools; best effort, silently skipped where the
// system cannot name threads. The language probe runs on such a named thread.
void name_current_thread(const char* name);

}  // namespace tolvane::platform
