/*
 * Jobs pass under mutex_ from submit into queue_; run, on the worker's thread, takes the front
 * one, decodes it with the lock released and leaves the outcome in done_ for take_done. work_
 * wakes that thread for a new job or for stopping, while idle_ wakes callers waiting for an empty
 * queue with nothing being decoded. After kIdleAfter without work the decoder is told once, and
 * not again until another job has run.
 */
#include "picture_worker.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>

#include "platform/thread.h"
#include "ui/log_targets.h"

namespace tolvane::ui {

namespace {

// After this long without work the decoder may let its child process go.
constexpr std::chrono::seconds kIdleAfter{10};

}  // namespace

std::string picture_identity(std::span<const std::uint8_t> bytes, int width, int height) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  std::string identity;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return identity;
  constexpr char kHex[] = "0123456789abcdef";
  for (unsigned int i = 0; i < length; ++i) {
    identity.push_back(kHex[digest[i] >> 4]);
    identity.push_back(kHex[digest[i] & 15]);
  }
  // The size is part of the key: the same bytes refused at 800x600 have another identity at 80x60.
  identity.append(" ").append(std::to_string(width)).append("x").append(std::to_string(height));
  return identity;
}

PictureWorker::PictureWorker(std::unique_ptr<PictureDecoder> decoder, std::function<void()> wake,
                             std::unique_ptr<RefusedPictures> refusals)
    : decoder_(std::move(decoder)), wake_(std::move(wake)), refusals_(std::move(refusals)) {
  thread_ = std::thread([this] { platform::run_guarded([this] { run(); }, log_targets::kPictures); });
}

PictureWorker::~PictureWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  work_.notify_all();
  // Called without the lock and before the join: the worker may be inside decoder_->decode, and
  // needs mutex_ afterwards to finish.
  decoder_->stop();
  thread_.join();
}

bool PictureWorker::submit(PictureJob job) {
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= kMaxQueued) return false;
    queue_.push_back(std::move(job));
  }
  work_.notify_one();
  return true;
}

bool PictureWorker::withdraw(std::uint64_t ticket) {
  std::lock_guard lock(mutex_);
  const auto found =
      std::find_if(queue_.begin(), queue_.end(), [&](const PictureJob& job) { return job.ticket == ticket; });
  if (found == queue_.end()) return false;
  queue_.erase(found);
  // Removing the last waiting job can leave nothing to do without run reaching its own notify, so
  // waiters are told here.
  if (queue_.empty() && !decoding_) idle_.notify_all();
  return true;
}

std::vector<PictureDone> PictureWorker::take_done() {
  std::lock_guard lock(mutex_);
  return std::exchange(done_, {});
}

void PictureWorker::wait_until_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return stopping_ || (queue_.empty() && !decoding_); });
}

bool PictureWorker::wait_until_idle_for(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [&] { return stopping_ || (queue_.empty() && !decoding_); });
}

Result<RgbaImage, PictureFailure> PictureWorker::decode(const PictureJob& job) {
  std::string identity;
  if (refusals_) {
    identity = picture_identity(job.bytes, job.width, job.height);
    if (refusals_->known(identity)) {
      return PictureFailure{"the picture could not be drawn: it went over its limit before", true};
    }
  }
  Result<RgbaImage, PictureFailure> result = decoder_->decode(job.bytes, job.source, job.width, job.height);
  // An empty identity means the digest failed; remembering it would lump all such pictures
  // together.
  if (!result && result.error().over_limit && refusals_ && !identity.empty()) refusals_->remember(identity);
  return result;
}

void PictureWorker::run() {
  bool idle_told = true;
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto has_work = [&] { return stopping_ || !queue_.empty(); };
    // Once the decoder was told it is idle, nothing is due until work comes: no timed wake-ups.
    if (idle_told) {
      work_.wait(lock, has_work);
    } else if (!work_.wait_for(lock, kIdleAfter, has_work)) {
      // A job submitted while the lock is open finds nobody waiting on work_, but has_work sees it
      // in the queue before the next wait.
      lock.unlock();
      decoder_->idle();
      lock.lock();
      idle_told = true;
      continue;
    }
    if (stopping_) return;
    PictureJob job = std::move(queue_.front());
    queue_.pop_front();
    // Set under the same lock as the pop, so no waiter sees an empty queue and takes the worker
    // for idle.
    decoding_ = true;
    idle_told = false;
    lock.unlock();
    PictureDone done{job.ticket, decode(job)};
    lock.lock();
    decoding_ = false;
    done_.push_back(std::move(done));
    if (queue_.empty()) idle_.notify_all();
    if (wake_) {
      // Released because wake_ may call take_done or submit, which lock mutex_; the result is
      // already in done_.
      lock.unlock();
      wake_();
      lock.lock();
    }
  }
}

}  // namespace tolvane::ui
