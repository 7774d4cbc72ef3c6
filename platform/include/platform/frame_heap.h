#pragma once
// How the heap treats the memory a window's frames allocate and free again.
//
// | system  | how                                                                              |
// |---------|----------------------------------------------------------------------------------|
// | Linux   | glibc's trim and mmap thresholds fixed at 32 and 16 MiB                          |
// | Windows | nothing: its heap has no such thresholds for a program to set                      |

namespace tolvane::platform {

// Keeps memory a frame frees for the next frame. Each frame the graphics driver (Mesa's software
// renderer most of all) allocates a few MiB and frees them again; glibc's defaults hand that memory
// back to the system at the frame's end (blocks above its growing mmap threshold, and the heap's
// free top beyond 128 KiB), and the next frame faults every page of it in again. Call once, before
// the first frame.
void keep_frame_memory();

}  // namespace tolvane::platform
