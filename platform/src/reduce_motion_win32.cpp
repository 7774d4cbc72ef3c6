/*
 * Answers from the system registry, opened afresh on each call.
 */
#include "platform/reduce_motion.h"

namespace tolvane::platform {

bool system_reduce_motion() { return reduce_motion_from_registry(*open_system_registry()); }

}  // namespace tolvane::platform
