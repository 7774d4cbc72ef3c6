#pragma once
// The rule for relative paths that are put under a trusted base address.

#include <string_view>

namespace tolvane::model {

// True for 1 to 2048 bytes, each an ASCII letter or digit, ".", "-", "_" or "/", whose
// "/"-separated segments are none of "", "." and "..": a path that stays below its base and needs
// no decoding.
bool is_safe_relative_path(std::string_view path);

}  // namespace tolvane::model
