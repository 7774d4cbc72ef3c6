#include "platform/frame_heap.h"

namespace tolvane::platform {

// The Windows heap has no thresholds for a program to set: it keeps small freed blocks in its own
// lists and maps blocks over about half a MiB of their own whatever the program asks.
void keep_frame_memory() {}

}  // namespace tolvane::platform
