#pragma once
// A temporary folder that lives as long as the test that made it.

#include <filesystem>

namespace tolvane::testsupport {

class TempDir {
 public:
  // Makes a new, empty folder under the system's temporary folder; throws std::runtime_error
  // when none can be made.
  TempDir();
  // Removes the folder and everything in it; a failure there is ignored.
  ~TempDir();

  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  TempDir(TempDir&& other) noexcept;
  TempDir& operator=(TempDir&& other) noexcept;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  void remove() noexcept;

  std::filesystem::path path_;
};

}  // namespace tolvane::testsupport
