#pragma once
// Libraries that the window toolkit (GLFW) loads at its start and frees at its end, kept loaded
// for the whole process instead.
//
// | system  | what                                                                             |
// |---------|----------------------------------------------------------------------------------|
// | Windows | XInput 1.4 (game controllers): its worker thread can still be running its code   |
// |         | when the library is freed (Wine's is, and the process dies on a page fault at     |
// |         | that code), so a toolkit that starts and ends more than once crashes at random    |
// | Linux   | nothing                                                                          |

namespace tolvane::platform {

// Call before the toolkit starts; later calls do nothing more. False when a library that is there
// could not be kept; one the system lacks needs no keeping.
bool keep_window_libraries_loaded();

}  // namespace tolvane::platform
