#pragma once
// Where a test finds the source tree and the shared test data beside the checkout.

#include <filesystem>

namespace tolvane::testsupport {

// The folder TOLVANE_SOURCE_DIR names, when this process can see it; else the checkout that holds
// the working folder (CTest runs each test in its library's source folder).
std::filesystem::path source_dir();
// The folder TOLVANE_SHARED_DIR names, when this process can see it; else ../shared from the
// checkout (signature vectors live there).
std::filesystem::path shared_dir();

}  // namespace tolvane::testsupport
