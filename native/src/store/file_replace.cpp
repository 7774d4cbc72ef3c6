#include "store/file_replace.h"

#include <chrono>
#include <thread>

namespace tolvane::native {

namespace {

constexpr int kRenameAttempts = 50;
constexpr std::chrono::milliseconds kRenamePause{10};

}  // namespace

std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  for (int attempt = 1;; ++attempt) {
    std::filesystem::rename(from, to, ec);
    if (!ec || attempt == kRenameAttempts) return ec;
    std::this_thread::sleep_for(kRenamePause);
  }
}

}  // namespace tolvane::native
