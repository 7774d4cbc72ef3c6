#pragma once
// The disk under a folder refusing every durable write while the object lives, as a full disk
// or a file another program holds does: writing a new file or renaming onto one there fails in
// the platform layer with the system's own error, so that everything above it runs as it would.

#include <filesystem>

namespace tolvane::testsupport {

class FailingDisk {
 public:
  enum class Fault {
    Full,  // no space left on the disk
    Busy,  // the file is held by another program
  };

  FailingDisk(std::filesystem::path folder, Fault fault = Fault::Full);
  // Heals the disk.
  ~FailingDisk();

  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;

  // Fails again, with `fault`.
  void fail(Fault fault);
  // Writes go through again.
  void heal();

 private:
  std::filesystem::path folder_;
};

}  // namespace tolvane::testsupport
