#pragma once
// Standard output and error of a windowed program.

namespace tolvane::platform {

// A windowed program started from a command prompt has no standard output or error of its own:
// this sends each one that leads nowhere to the console of the process that started it. Streams
// that already lead somewhere (a terminal, a pipe, a file) are kept, and a program started without
// a console (from the desktop) is left as it is.
void attach_parent_console();

}  // namespace tolvane::platform
