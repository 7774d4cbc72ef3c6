#pragma once
// Waiting in tests for something another thread or process does.

#include <chrono>
#include <functional>

namespace tolvane::testsupport {

// Polls `done` every 10 ms until it answers true or `limit` passes; its last answer.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace tolvane::testsupport
