/*
 * Keeps pictures by source and wanted size, from the first request through decoding to an uploaded
 * texture. get() records a pending entry and submits a job under a ticket; begin_frame() collects
 * finished jobs, finds their entries again through pending_, uploads them, then drops stale
 * requests and evicts. The frame counter tells what is still in use, so begin_frame() belongs once
 * per frame, ahead of that frame's get() calls. The byte and failure totals follow the entries,
 * which is why entries are removed through erase().
 */
#include "ui/toolkit/image_cache.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "picture_worker.h"
#include "platform/log.h"
#include "ui/log_targets.h"
#include "ui/toolkit/picture_decoder.h"

namespace tolvane::ui {

namespace {

class RendererTextureUploader final : public TextureUploader {
 public:
  explicit RendererTextureUploader(TextureRenderer& renderer) : renderer_(renderer) {}
  void* upload(const RgbaImage& image) override {
    return renderer_.create_texture(image.width, image.height, image.rgba.data());
  }
  void release(void* texture) override { renderer_.release_texture(texture); }

 private:
  TextureRenderer& renderer_;
};

// Four bytes per RGBA pixel, widened before multiplying so that int cannot overflow: 256 x 128
// gives 131072.
std::size_t texture_size(const CachedImage& image) {
  return static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
}

}  // namespace

std::unique_ptr<TextureUploader> renderer_texture_uploader(TextureRenderer& renderer) {
  return std::make_unique<RendererTextureUploader>(renderer);
}

ImageCache::ImageCache(std::unique_ptr<TextureUploader> uploader) : uploader_(std::move(uploader)) {}

ImageCache::~ImageCache() {
  // The worker goes first: nothing it still finishes is taken in.
  worker_.reset();
  if (!uploader_) return;
  for (auto& [key, entry] : entries_) {
    if (entry.image.texture != nullptr) uploader_->release(entry.image.texture);
  }
}

void ImageCache::set_uploader(std::unique_ptr<TextureUploader> uploader) { uploader_ = std::move(uploader); }

void ImageCache::set_decoder(std::unique_ptr<PictureDecoder> decoder, std::function<void()> wake,
                             std::unique_ptr<RefusedPictures> refusals) {
  // The old worker goes before the sweep, so erase() has no queue to withdraw from. Its tickets
  // can no longer be answered, so pending entries are dropped and the next get() asks again;
  // finished pictures stay.
  worker_.reset();
  for (auto it = entries_.begin(); it != entries_.end();) {
    it = it->second.image.pending ? erase(it) : std::next(it);
  }
  worker_ = std::make_unique<PictureWorker>(std::move(decoder), std::move(wake), std::move(refusals));
}

PictureWorker& ImageCache::worker() {
  // Without set_decoder(), the first use falls back to decoding in this process, with no wake
  // callback and no store of refusals.
  if (!worker_) worker_ = std::make_unique<PictureWorker>(in_process_picture_decoder(), nullptr, nullptr);
  return *worker_;
}

void ImageCache::release(Entry& entry) {
  if (entry.image.texture != nullptr) {
    if (uploader_) uploader_->release(entry.image.texture);
    entry.image.texture = nullptr;
  }
  if (entry.image.ready()) texture_bytes_ -= texture_size(entry.image);
}

// Returns the iterator after the removed entry, so that callers can erase while walking the map.
ImageCache::Entries::iterator ImageCache::erase(Entries::iterator it) {
  Entry& entry = it->second;
  // A pending entry has not been counted as a failure yet, so only a finished one may lower
  // failures_.
  if (entry.image.pending) {
    if (entry.submitted && worker_) worker_->withdraw(entry.ticket);
    pending_.erase(entry.ticket);
  } else if (!entry.image.ok()) {
    --failures_;
  }
  release(entry);
  return entries_.erase(it);
}

void ImageCache::take_done() {
  if (!worker_) return;
  for (PictureDone& done : worker_->take_done()) {
    const auto key = pending_.find(done.ticket);
    if (key == pending_.end()) continue;  // forgotten while it was decoded
    // Looked up before the ticket is erased, because key->second belongs to the pending_ element.
    const auto found = entries_.find(key->second);
    pending_.erase(key);
    if (found == entries_.end()) continue;
    CachedImage& image = found->second.image;
    image.pending = false;
    if (done.result) {
      const RgbaImage& decoded = *done.result;
      image.width = decoded.width;
      image.height = decoded.height;
      if (uploader_) image.texture = uploader_->upload(decoded);
      if (image.ready()) texture_bytes_ += texture_size(image);
    } else {
      const PictureFailure& failure = done.result.error();
      if (failure.over_limit) {
        platform::log(platform::LogLevel::Warn, log_targets::kPictures,
                      "picture refused: " + found->first.source + ": " + failure.message);
      }
      // The failed entry stays in the map, so later get() calls return the error without decoding
      // again, until it is evicted or forgotten.
      image.error = failure.message;
      ++failures_;
    }
  }
}

void ImageCache::evict() {
  // Pictures of the last two frames stay, whatever the budget: they are on screen.
  const auto recent = [&](const Entry& entry) { return entry.last_frame + 1 >= frame_; };
  if (texture_bytes_ > byte_budget_ || failures_ > kMaxFailures) {
    // Keys are collected first because erasing changes the map; sorting the pairs puts the longest
    // unused first.
    std::vector<std::pair<std::uint64_t, Key>> order;
    for (const auto& [key, entry] : entries_) {
      if (!entry.image.pending && !recent(entry)) order.emplace_back(entry.last_frame, key);
    }
    std::sort(order.begin(), order.end());
    for (const auto& [frame, key] : order) {
      if (texture_bytes_ <= byte_budget_ && failures_ <= kMaxFailures) break;
      const auto found = entries_.find(key);
      const bool failed = !found->second.image.ok();
      // The two limits are relieved separately: when only the bytes are over budget, an old
      // failure is passed over, since erasing it would free no texture.
      if (failed ? failures_ > kMaxFailures : texture_bytes_ > byte_budget_) erase(found);
    }
  }
}

void ImageCache::begin_frame() {
  ++frame_;
  // Finished pictures are taken in before the sweep, so that one completed in time is kept rather
  // than dropped as stale.
  take_done();
  // A pending picture no frame asked for since the last one is no longer needed (scrolled away, its
  // view closed): it leaves the queue unless it is being decoded now.
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& entry = it->second;
    // With frame_ at 10, a request last made in frame 9 stays and one from frame 8 goes.
    // withdraw() changes the queue, so it comes last in the test, and submitted is then cleared to
    // keep erase() from withdrawing the ticket again.
    if (entry.image.pending && entry.last_frame + 1 < frame_ && (!entry.submitted || worker().withdraw(entry.ticket))) {
      entry.submitted = false;
      it = erase(it);
    } else {
      ++it;
    }
  }
  evict();
}

// Finds a finished picture of the same source at another size. Sizes in the keys are never
// negative, so the INT32_MIN key sorts ahead of them and the walk covers the whole source. The
// most recently drawn wins; on a tie, the later key.
ImageCache::Entry* ImageCache::stand_in(const Key& key) {
  Entry* best = nullptr;
  for (auto it = entries_.lower_bound(Key{key.source, INT32_MIN, INT32_MIN});
       it != entries_.end() && it->first.source == key.source; ++it) {
    if (it->second.image.ready() && (best == nullptr || it->second.last_frame >= best->last_frame)) best = &it->second;
  }
  return best;
}

// May return another size of the picture while the wanted one is pending. The reference should not
// be kept past the next begin_frame(), which can erase its entry. Once a job is submitted, new
// bytes under the same source and size are ignored until forget() is called.
const CachedImage& ImageCache::get(std::string_view source, std::span<const std::uint8_t> bytes, int width,
                                   int height) {
  // Negative sizes become 0, so -5 x 20 and 0 x 20 share one entry.
  Key key{std::string(source), std::max(width, 0), std::max(height, 0)};
  auto found = entries_.find(key);
  if (found == entries_.end()) {
    Entry entry;
    entry.image.pending = true;
    entry.ticket = next_ticket_++;
    found = entries_.emplace(key, std::move(entry)).first;
    pending_.emplace(found->second.ticket, key);
  }
  Entry& entry = found->second;
  entry.last_frame = frame_;
  if (!entry.image.pending) return entry.image;
  if (!entry.submitted) {
    PictureJob job{entry.ticket, key.source, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), key.width,
                   key.height};
    // The job owns a copy of the bytes, so the caller's span need only last for this call. If the
    // worker does not accept the job, submitted stays false and the next get() tries again.
    entry.submitted = worker().submit(std::move(job));
  }
  if (Entry* other = stand_in(key)) {
    // Marked as drawn too, so that it stays until the picture it stands in for is ready.
    other->last_frame = frame_;
    return other->image;
  }
  return entry.image;
}

// True for pending and failed entries as well, not just for pictures ready to draw.
bool ImageCache::contains(std::string_view source) const {
  const auto found = entries_.lower_bound(Key{std::string(source), INT32_MIN, INT32_MIN});
  return found != entries_.end() && found->first.source == source;
}

void ImageCache::forget(std::string_view source) {
  auto it = entries_.lower_bound(Key{std::string(source), INT32_MIN, INT32_MIN});
  while (it != entries_.end() && it->first.source == source) it = erase(it);
}

void ImageCache::forget_drawn_sizes() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Both sides must be 0 for an entry to stay: 0 x 20 is erased, and if still pending its job is
    // withdrawn.
    it = it->first.width == 0 && it->first.height == 0 ? std::next(it) : erase(it);
  }
}

void ImageCache::settle() {
  if (!worker_) return;
  worker_->wait_until_idle();
  take_done();
}

// Takes in whatever finished within the limit and returns how many requests were settled, failures
// included: 5 pending before and 2 after gives 3.
std::size_t ImageCache::settle_for(std::chrono::milliseconds limit) {
  if (!worker_ || pending_.empty()) return 0;
  (void)worker_->wait_until_idle_for(limit);
  const std::size_t before = pending_.size();
  take_done();
  return before - pending_.size();
}

void ImageCache::for_each(
    const std::function<void(std::string_view source, int width, int height, const CachedImage&)>& visit) const {
  for (const auto& [key, entry] : entries_) visit(key.source, key.width, key.height, entry.image);
}

}  // namespace tolvane::ui
