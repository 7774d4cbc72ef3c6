/*
 * Makes a uniquely named folder under the system's temporary one and deletes it, contents
 * included, when its owner goes away. An empty path_ means that nothing is owned: moves leave the
 * source in that state, and remove() returns early on it. One folder therefore has one owner,
 * which deletes it once.
 */
#include "testsupport/temp_dir.h"

#include <cstdio>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace tolvane::testsupport {

TempDir::TempDir() {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) {
    throw std::runtime_error("no temporary folder: " + error.message());
  }
  std::random_device seed;
  std::mt19937_64 random(seed());
  // A name taken by another run (or another test of this one) is simply tried again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    // The prefix's 8 characters, 16 hex digits and the terminating null take 25 of the 32 bytes.
    std::snprintf(name, sizeof name, "tolvane-%016llx", static_cast<unsigned long long>(random()));
    std::filesystem::path candidate = base / name;
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = std::move(candidate);
      return;
    }
    if (error) {
      throw std::runtime_error("couldn't create " + candidate.string() + ": " + error.message());
    }
  }
  throw std::runtime_error("couldn't find a free temporary folder name under " + base.string());
}

TempDir::~TempDir() { remove(); }

TempDir::TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
  if (this != &other) {
    // The folder held so far has to go before its path is overwritten, or nothing would delete it.
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

void TempDir::remove() noexcept {
  if (path_.empty()) {
    return;
  }
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  path_.clear();
}

}  // namespace tolvane::testsupport
