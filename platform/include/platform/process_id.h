#pragma once
// The id the system gives the running process.

#include <cstdint>

namespace tolvane::platform {

std::uint32_t current_process_id();

}  // namespace tolvane::platform
