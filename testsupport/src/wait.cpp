/*
 * Polls a condition every 10 ms until it holds or the limit passes, and asks one last time at the
 * deadline.
 */
#include "testsupport/wait.h"

#include <thread>

namespace tolvane::testsupport {

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace tolvane::testsupport
