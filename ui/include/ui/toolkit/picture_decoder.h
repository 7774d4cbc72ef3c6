#pragma once
// Who turns a picture's bytes into pixels for the picture cache's worker thread: this process
// (headless frames and tests), or a child process that runs the same decoders within a budget of
// CPU time and memory per picture (the program). Pictures come from outside; the decoders bound what
// they know to bound, and the child's budget holds what they miss: a picture that makes it spend
// too long or hold too much is ended with it and refused, and nothing of the window waits for it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/process.h"
#include "platform/worker_process.h"
#include "ui/toolkit/image_decode.h"

namespace tolvane::ui {

struct PictureFailure {
  std::string message;
  // The decoder went over its budget or crashed: the picture is remembered as refused beyond this
  // run, as it would cost as much again.
  bool over_limit = false;
};

class PictureDecoder {
 public:
  virtual ~PictureDecoder() = default;
  // As decode_image (image_decode.h). Called on the cache's worker thread only.
  virtual Result<RgbaImage, PictureFailure> decode(std::span<const std::uint8_t> bytes, std::string_view source,
                                                   int width, int height) = 0;
  // The worker has had nothing to do for a while: a child process can go until it is needed again.
  virtual void idle() {}
  // From another thread: the decode under way may be abandoned; it then fails.
  virtual void stop() {}
};

std::unique_ptr<PictureDecoder> in_process_picture_decoder();

// What one picture may cost the child that draws it.
platform::WorkerBudget picture_budget();

// Runs `command` (a program that calls serve_picture_requests()) for the pictures.
std::unique_ptr<PictureDecoder> child_process_picture_decoder(platform::Command command,
                                                              platform::WorkerBudget budget = picture_budget());

// The child's side: decodes each request from the standard input and answers on the standard
// output until the input ends. The value is the child's exit code.
int serve_picture_requests();

// The messages between the two, exposed for tests. A request holds the target size, the source's
// name and the bytes; a reply holds the pixels or the refusal's text. Decoding a reply checks that
// its size and its pixels agree and stay within the decoders' own bounds.
std::vector<std::uint8_t> encode_picture_request(std::span<const std::uint8_t> bytes, std::string_view source,
                                                 int width, int height);
std::vector<std::uint8_t> answer_picture_request(std::span<const std::uint8_t> request);
Result<RgbaImage> decode_picture_reply(std::span<const std::uint8_t> reply);

}  // namespace tolvane::ui
