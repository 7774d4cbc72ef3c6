// Pictures decoded in a child process: the program starts itself (or, in tests, a small program
// that does only this) and hands it one picture at a time. A child that goes over the budget is
// ended by the platform layer; the picture is then refused as over its limit.
#include <string>

#include "ui/toolkit/picture_decoder.h"

namespace tolvane::ui {

namespace {

class ChildProcessDecoder final : public PictureDecoder {
 public:
  ChildProcessDecoder(platform::Command command, platform::WorkerBudget budget) : worker_(std::move(command), budget) {}

  Result<RgbaImage, PictureFailure> decode(std::span<const std::uint8_t> bytes, std::string_view source, int width,
                                           int height) override {
    const std::vector<std::uint8_t> request = encode_picture_request(bytes, source, width, height);
    auto reply = worker_.exchange(request);
    if (!reply) {
      const platform::WorkerFailure failure = reply.error();
      // A decoder that cannot be started says nothing about the picture: it is tried again later.
      const bool over = failure != platform::WorkerFailure::CouldNotStart;
      return PictureFailure{
          "the picture could not be drawn: the decoder " + std::string(platform::worker_failure_text(failure)), over};
    }
    Result<RgbaImage> decoded = decode_picture_reply(*reply);
    if (!decoded) return PictureFailure{decoded.error(), false};
    return std::move(*decoded);
  }

  void idle() override { worker_.stop(); }
  void stop() override { worker_.stop(); }

 private:
  platform::WorkerProcess worker_;
};

}  // namespace

platform::WorkerBudget picture_budget() {
  platform::WorkerBudget budget;
  // The decoders draw an icon in milliseconds and a screenshot in tens of them; a picture that
  // needs seconds is not one a user waits for.
  budget.cpu_time = std::chrono::milliseconds(3000);
  budget.wall_time = std::chrono::milliseconds(30000);
  // The largest picture the decoders allow is 64 MiB of pixels; they work in less.
  budget.memory_bytes = 384ull << 20;
  budget.max_reply_bytes = 9 + kMaxImagePixels * 4;
  return budget;
}

std::unique_ptr<PictureDecoder> child_process_picture_decoder(platform::Command command,
                                                              platform::WorkerBudget budget) {
  return std::make_unique<ChildProcessDecoder>(std::move(command), budget);
}

int serve_picture_requests() {
  return platform::serve_worker_requests(
      [](std::span<const std::uint8_t> request) { return answer_picture_request(request); });
}

}  // namespace tolvane::ui
