#pragma once
// File names as OpenSSL (and cpp-httplib over it) takes them: UTF-8 on every system.

#include <filesystem>
#include <string>

namespace tolvane::testsupport {

inline std::string openssl_path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace tolvane::testsupport
