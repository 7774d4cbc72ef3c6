// Processor features and the build target's architecture: questions about the processor and the
// compiler, not about the operating system.

#include "feed/machine_probe.h"

namespace tolvane::feed {

std::vector<std::string> probe_cpu_features() {
  std::vector<std::string> features;
#if defined(__x86_64__) || defined(__i386__)
  // libgcc's detection checks that the system saves the wider registers (XGETBV) before it
  // reports AVX, AVX2, FMA or AVX-512, so the answers are what this process may use.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse4.2")) features.emplace_back("sse4.2");
  if (__builtin_cpu_supports("avx")) features.emplace_back("avx");
  if (__builtin_cpu_supports("avx2")) features.emplace_back("avx2");
  if (__builtin_cpu_supports("fma")) features.emplace_back("fma");
  if (__builtin_cpu_supports("avx512f")) features.emplace_back("avx512f");
#endif
  return features;
}

std::string_view build_arch_name() {
#if defined(__x86_64__) || defined(_M_X64)
  return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
  return "i686";
#else
  return "";
#endif
}

}  // namespace tolvane::feed
