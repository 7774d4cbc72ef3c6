#pragma once
// Whether an installed program is running now, asked before it is updated or removed.

#include <memory>
#include <string_view>

namespace tolvane::native {

class ProcessCheck {
 public:
  virtual ~ProcessCheck() = default;

  // True when a process of the program at `location` runs.
  virtual bool is_running(std::string_view location) = 0;
};

// This computer's process list.
std::shared_ptr<ProcessCheck> system_process_check();

}  // namespace tolvane::native
