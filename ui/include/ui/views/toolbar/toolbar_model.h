#pragma once
// The toolbar's update-all button: its label and whether it may be pressed.

#include <cstddef>
#include <string>

namespace tolvane::ui {

// "Update all ({count})" translated, with the count in decimal digits.
std::string update_all_label(std::size_t count);

}  // namespace tolvane::ui
