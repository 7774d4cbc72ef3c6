#pragma once
// Direct access to the system registry for test set-up and clean-up, beside the interface under
// test. On Linux, whose system registry in the tests is a file in a temporary folder, these do
// nothing (and the HKLM writer reports that it cannot write).

#include <string>

namespace tolvane::platform::test {

// Deletes HKCU\path with all its subkeys and values, then its parent key when that is left empty.
void delete_user_key_tree(const std::string& path);

// Writes a REG_SZ value under HKLM\path in the 64-bit or the 32-bit view; false when HKLM cannot
// be written (no administrator rights).
bool write_machine_text(bool bits32, const std::string& path, const std::string& name, const std::string& text);

// Deletes HKLM\path with everything below it, in the given view.
void delete_machine_key_tree(bool bits32, const std::string& path);

}  // namespace tolvane::platform::test
