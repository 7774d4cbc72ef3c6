#pragma once
// Where a test finds the source tree, and with it the test data kept there.

#include <filesystem>

namespace tolvane::testsupport {

// The folder TOLVANE_SOURCE_DIR names, when this process can see it; else the checkout that holds
// the working folder (CTest runs each test in its library's source folder).
std::filesystem::path source_dir();

}  // namespace tolvane::testsupport
