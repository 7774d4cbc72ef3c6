#pragma once
// A child program that does risky work for this process one request at a time, within a budget of
// CPU time and memory per request. Requests and replies travel over the child's standard input and
// output as frames (a length, then the bytes). A child that goes over its budget is ended at once
// and the request fails with the budget it went over; a child that crashes or ends fails its request
// too. Either way the next request starts a new child, so one bad request costs only itself.
//
// The budget is held by this process watching the child's CPU time and memory while it waits for
// the reply, and behind that, loosely, by the system where it can be (limits on the child's address
// space and CPU time on Linux, a job object with a memory and a CPU-time limit on Windows); the
// watching alone holds it where the system's limit is missing (AddressSanitizer builds, Wine).
//
// The child's side (serve_worker_requests) greets the parent with a frame of its own once it is
// loaded, then reads each request, answers it through the handler, and ends when its input ends. A
// request's budget counts from the greeting, so that loading the program is never charged to a
// request; a program that ends, says something else or takes longer than the wall time before it
// greets could not be started.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/process.h"

namespace tolvane::platform {

struct WorkerBudget {
  std::chrono::milliseconds cpu_time{2000};      // CPU time the child may spend on one request
  std::chrono::milliseconds wall_time{20000};    // time one request may take in all
  std::uint64_t memory_bytes = 512ull << 20;     // what the child may hold at any time
  std::uint64_t max_reply_bytes = 256ull << 20;  // a longer reply is refused unread
};

enum class WorkerFailure : std::uint8_t {
  CouldNotStart,  // the program could not be started
  OverCpuTime,    // it spent more CPU time on the request than the budget
  OverWallTime,   // the request took longer than the budget in all
  OverMemory,     // it held more memory than the budget
  Ended,          // it crashed or ended before it replied
  BadReply,       // its reply was not a frame, or longer than the budget
};

// A short English text for logs: "over its CPU time budget", ...
std::string_view worker_failure_text(WorkerFailure failure);

class WorkerProcess {
 public:
  // The child is started at the first request (and again after one that ended it). `command`'s
  // stream modes are ignored: input and output are the request pipes, errors go to this process's
  // own standard error.
  WorkerProcess(Command command, WorkerBudget budget);
  ~WorkerProcess();  // ends the child
  WorkerProcess(const WorkerProcess&) = delete;
  WorkerProcess& operator=(const WorkerProcess&) = delete;

  // Sends one request and waits for its reply. Not to be called from two threads at once.
  Result<std::vector<std::uint8_t>, WorkerFailure> exchange(std::span<const std::uint8_t> request);

  // Ends the child now; the next request starts a new one. Callable from any thread, also while
  // another one waits in exchange(), which then fails with Ended.
  void stop();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// The child's loop over its standard streams (switched to binary on Windows): each request frame is
// handed to `answer`, whose bytes go back as the reply frame. Returns when the input ends (0) or
// cannot be read or written (1): the value for the child's main to return. The replies keep the
// standard output to themselves: from the call on, what the program prints to its standard output
// goes to its standard error. An allocation that fails from then on ends the child, and its request
// fails with OverMemory.
int serve_worker_requests(const std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)>& answer);

}  // namespace tolvane::platform
