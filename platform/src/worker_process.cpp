// What both systems share of a worker process: the texts of its failures and the child's loop
// over its requests.

#include <cstdlib>
#include <new>

#include "platform/worker_process.h"
#include "worker_frames.h"

namespace tolvane::platform {
namespace {

bool write_frame(std::FILE* out, std::span<const std::uint8_t> bytes) {
  const auto header = frame_header(bytes.size());
  if (std::fwrite(header.data(), 1, header.size(), out) != header.size()) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return false;
  return std::fflush(out) == 0;
}

}  // namespace

std::string_view worker_failure_text(WorkerFailure failure) {
  switch (failure) {
    case WorkerFailure::CouldNotStart:
      return "couldn't be started";
    case WorkerFailure::OverCpuTime:
      return "over its CPU time budget";
    case WorkerFailure::OverWallTime:
      return "over its time budget";
    case WorkerFailure::OverMemory:
      return "over its memory budget";
    case WorkerFailure::Ended:
      return "ended before it replied";
    case WorkerFailure::BadReply:
      return "sent a reply that was not a frame or was too long";
  }
  return "failed";
}

int serve_worker_requests(const std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)>& answer) {
  // Over the memory limit the system sets for this process an allocation fails: ending with a code
  // of our own lets the parent name the budget instead of a crash.
  std::set_new_handler([] { std::_Exit(kWorkerOutOfMemoryExit); });
  const auto streams = open_worker_streams();
  if (!streams) return 1;
  const auto* hello = reinterpret_cast<const std::uint8_t*>(kWorkerHello.data());
  if (!write_frame(streams->replies, std::span(hello, kWorkerHello.size()))) return 1;
  for (;;) {
    std::array<std::uint8_t, kFrameHeaderBytes> header{};
    const std::size_t got = std::fread(header.data(), 1, header.size(), streams->requests);
    if (got == 0 && std::feof(streams->requests)) return 0;
    if (got != header.size()) return 1;
    const std::uint64_t length = frame_length(header);
    std::vector<std::uint8_t> request;
    if (length > request.max_size()) return 1;
    request.resize(static_cast<std::size_t>(length));
    if (!request.empty() && std::fread(request.data(), 1, request.size(), streams->requests) != request.size()) {
      return 1;
    }
    if (!write_frame(streams->replies, answer(request))) return 1;
  }
}

}  // namespace tolvane::platform
