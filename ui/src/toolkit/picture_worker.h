#pragma once
// The picture cache's worker: one thread that decodes the pictures the window asks for, in the
// order asked, through a PictureDecoder, so that no picture is decoded on the window's own thread.
// Pictures already refused as over their limit, in this run or an earlier one (RefusedPictures),
// are not decoded again. The queue holds at most kMaxQueued pictures; a picture withdrawn before its
// turn is never decoded.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/toolkit/image_cache.h"
#include "ui/toolkit/picture_decoder.h"

namespace tolvane::ui {

struct PictureJob {
  std::uint64_t ticket = 0;
  std::string source;
  std::vector<std::uint8_t> bytes;
  int width = 0;
  int height = 0;
};

struct PictureDone {
  std::uint64_t ticket = 0;
  Result<RgbaImage, PictureFailure> result;
};

class PictureWorker {
 public:
  static constexpr std::size_t kMaxQueued = 256;

  // `wake` is called on the worker's thread after each picture is done; `refusals` may be null.
  PictureWorker(std::unique_ptr<PictureDecoder> decoder, std::function<void()> wake,
                std::unique_ptr<RefusedPictures> refusals);
  ~PictureWorker();  // abandons what is queued and waits for the picture under way
  PictureWorker(const PictureWorker&) = delete;
  PictureWorker& operator=(const PictureWorker&) = delete;

  // False when the queue is full: the picture is to be asked for again later.
  bool submit(PictureJob job);
  // True when the picture was still waiting and now never will be decoded.
  bool withdraw(std::uint64_t ticket);
  std::vector<PictureDone> take_done();
  // Until every submitted picture is done (for tests).
  void wait_until_idle();
  // The same for `limit` at most; false when pictures are still under way then.
  bool wait_until_idle_for(std::chrono::milliseconds limit);

 private:
  void run();
  Result<RgbaImage, PictureFailure> decode(const PictureJob& job);

  std::unique_ptr<PictureDecoder> decoder_;
  std::function<void()> wake_;
  std::unique_ptr<RefusedPictures> refusals_;  // the worker thread's alone
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable idle_;
  std::deque<PictureJob> queue_;
  std::vector<PictureDone> done_;
  bool decoding_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

// The identity under which a refused picture is remembered: its bytes' SHA-256 and the size it was
// drawn at.
std::string picture_identity(std::span<const std::uint8_t> bytes, int width, int height);

}  // namespace tolvane::ui
