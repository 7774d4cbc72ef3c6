#pragma once
// File names as OpenSSL (and cpp-httplib over it) takes them: UTF-8 on every system.

#include <filesystem>
#include <string>

#include "platform/path_text.h"

namespace tolvane::testsupport {

inline std::string openssl_path(const std::filesystem::path& path) { return platform::path_text(path); }

}  // namespace tolvane::testsupport
