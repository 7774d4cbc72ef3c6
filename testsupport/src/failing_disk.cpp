/*
 * Injects a disk fault for one folder for as long as an object lives, through the platform
 * library's testing hook.
 */
#include "testsupport/failing_disk.h"

#include <utility>

#include "durable_file_testing.h"

namespace tolvane::testsupport {

FailingDisk::FailingDisk(std::filesystem::path folder, Fault fault) : folder_(std::move(folder)) { this->fail(fault); }

FailingDisk::~FailingDisk() { heal(); }

void FailingDisk::fail(Fault fault) {
  // Anything other than Full is passed on as Busy.
  platform::testing::set_disk_fault(
      folder_, fault == Fault::Full ? platform::testing::DiskFault::Full : platform::testing::DiskFault::Busy);
}

void FailingDisk::heal() { platform::testing::set_disk_fault(folder_, std::nullopt); }

}  // namespace tolvane::testsupport
