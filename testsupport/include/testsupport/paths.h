#pragma once
// Where a test finds the source tree and the shared test data beside the checkout.

#include <filesystem>

namespace tolvane::testsupport {

std::filesystem::path source_dir();
std::filesystem::path shared_dir();  // ../shared from the checkout (signature vectors live there)

}  // namespace tolvane::testsupport
