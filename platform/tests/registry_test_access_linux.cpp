/*
 * Ignores its arguments and touches no state, so calls link and run without a registry.
 */
#include "registry_test_access.h"

namespace tolvane::platform::test {

void delete_user_key_tree(const std::string&) {}

bool write_machine_text(bool, const std::string&, const std::string&, const std::string&) { return false; }

void delete_machine_key_tree(bool, const std::string&) {}

}  // namespace tolvane::platform::test
