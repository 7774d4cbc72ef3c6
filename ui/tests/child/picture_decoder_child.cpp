// The picture decoder the pipeline tests start: the program's own decoder, plus two sources that
// stand for a picture no bound caught, one that never ends and one that takes all the memory it
// can get.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/worker_process.h"
#include "ui/toolkit/picture_decoder.h"

namespace {

std::string_view source_of(std::span<const std::uint8_t> request) {
  if (request.size() < 12) return {};
  std::uint32_t length = 0;
  std::memcpy(&length, request.data() + 8, 4);  // the tests run on little-endian machines
  if (request.size() - 12 < length) return {};
  return {reinterpret_cast<const char*>(request.data() + 12), length};
}

}  // namespace

int main() {
  return tolvane::platform::serve_worker_requests([](std::span<const std::uint8_t> request) {
    const std::string_view source = source_of(request);
    if (source == "test://spins") {
      volatile std::uint64_t n = 0;
      for (;;) n = n + 1;
    }
    if (source == "test://hoards") {
      std::vector<std::vector<std::uint8_t>> hoard;
      for (;;) hoard.emplace_back(16u << 20, std::uint8_t{1});
    }
    return tolvane::ui::answer_picture_request(request);
  });
}
