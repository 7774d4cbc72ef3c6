#pragma once
// Bytes as lower-case hex, shared by the process tests and the child program they start.

#include <string>

namespace tolvane::platform::test {

inline std::string hex(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  }
  return out;
}

}  // namespace tolvane::platform::test
