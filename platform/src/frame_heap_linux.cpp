#include <malloc.h>

#include "platform/frame_heap.h"

namespace tolvane::platform {

namespace {
// Blocks up to this size come from the heap and are kept for reuse; larger ones (big pictures,
// whole-screen buffers) are still mapped of their own and handed back when freed.
constexpr int kMmapThreshold = 16 * 1024 * 1024;
// The heap's free top is handed back to the system beyond this much, so that a peak still shrinks.
constexpr int kTrimThreshold = 32 * 1024 * 1024;
}  // namespace

void keep_frame_memory() {
  // Fixing either value stops glibc from moving them itself; both are hints that cannot fail in a
  // way that matters.
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

}  // namespace tolvane::platform
