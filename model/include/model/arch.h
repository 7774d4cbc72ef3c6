#pragma once
// Processor architectures as the machine probe and its report name them.

#include <cstdint>
#include <string_view>

namespace tolvane::model {

enum class Arch : std::uint8_t { X64 = 0, Arm64 = 1, X86 = 2, Other = 3 };

// The architecture's word in the machine profile and its report: "x64", "arm64", "x86" or
// "other".
constexpr std::string_view arch_word(Arch arch) {
  switch (arch) {
    case Arch::X64:
      return "x64";
    case Arch::Arm64:
      return "arm64";
    case Arch::X86:
      return "x86";
    case Arch::Other:
      break;
  }
  return "other";
}

}  // namespace tolvane::model
