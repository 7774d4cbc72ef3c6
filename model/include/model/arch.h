#pragma once
// Processor architectures as the machine probe and its report name them.

#include <cstdint>

namespace tolvane::model {

enum class Arch : std::uint8_t { X64 = 0, Arm64 = 1, X86 = 2, Other = 3 };

}  // namespace tolvane::model
