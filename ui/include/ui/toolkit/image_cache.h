#pragma once
// Pictures by source and drawn size, decoded on a worker thread and kept as GPU textures by recent
// use. The key is the picture's source (an address or "bytes://..." name) and the pixel size it is
// drawn at: an SVG is drawn at that size, a PNG or JPEG decoded to fit it.
//
// A frame asks for the pictures it draws; one not decoded yet is handed to the worker and shows as
// pending (the view draws its placeholder) until a later frame finds it done, uploads its texture
// and draws it; the worker wakes the window when a picture is done. A pending picture that no frame
// asked for since the last one is withdrawn. Textures beyond the byte budget are released, the least
// recently drawn first, never one drawn in the last two frames.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ui/graphics/texture_renderer.h"
#include "ui/toolkit/image_decode.h"

namespace tolvane::ui {

class PictureDecoder;
class PictureWorker;

// Turns decoded pictures into textures the draw lists can sample.
class TextureUploader {
 public:
  virtual ~TextureUploader() = default;
  virtual void* upload(const RgbaImage& image) = 0;  // the texture id
  virtual void release(void* texture) = 0;
};

// Textures made through the renderer seam, which must outlive the uploader.
std::unique_ptr<TextureUploader> renderer_texture_uploader(TextureRenderer& renderer);

// Pictures that went over their decoder's limit, kept beyond this run so that they are not tried at
// every start. Used from the worker's thread only.
class RefusedPictures {
 public:
  virtual ~RefusedPictures() = default;
  virtual bool known(std::string_view identity) = 0;
  virtual void remember(std::string_view identity) = 0;
};

struct CachedImage {
  int width = 0;  // pixels
  int height = 0;
  void* texture = nullptr;           // null without an uploader (headless frames), or while pending
  std::optional<std::string> error;  // why the picture cannot be shown
  bool pending = false;              // still being decoded
  bool ok() const { return !error.has_value(); }
  // Decoded, with a size to draw at (and a texture, where there is an uploader).
  bool ready() const { return !pending && ok() && width > 0 && height > 0; }
};

class ImageCache {
 public:
  static constexpr std::size_t kDefaultByteBudget = 48u << 20;
  // Failures kept in memory; a picture forgotten here is simply decoded again when asked for.
  static constexpr std::size_t kMaxFailures = 1024;

  // Without an uploader pictures are decoded but get no texture. Until set_decoder, pictures are
  // decoded in this process on the worker thread.
  explicit ImageCache(std::unique_ptr<TextureUploader> uploader = nullptr);
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  void set_uploader(std::unique_ptr<TextureUploader> uploader);
  // Decodes with `decoder` from now on; `wake` (called on the worker's thread) asks the window for
  // a frame. Pictures under way with the old decoder are dropped.
  void set_decoder(std::unique_ptr<PictureDecoder> decoder, std::function<void()> wake,
                   std::unique_ptr<RefusedPictures> refusals = nullptr);
  void set_byte_budget(std::size_t bytes) { byte_budget_ = bytes; }

  // At the start of each frame: takes in what the worker finished, withdraws what the last frame no
  // longer asked for and releases textures beyond the budget.
  void begin_frame();

  // The picture of `source` at `width` x `height` pixels (its own size for 0), decoded from `bytes`
  // the first time (later calls ignore `bytes`). While it is pending, the same source at another
  // size stands in for it when one is ready. A failure is kept too, so that a broken picture is not
  // decoded again every frame.
  const CachedImage& get(std::string_view source, std::span<const std::uint8_t> bytes, int width = 0, int height = 0);

  // Whether `source` (at any size) is cached or pending.
  bool contains(std::string_view source) const;
  // Drops every entry of `source`, releasing their textures.
  void forget(std::string_view source);
  // Drops every entry drawn at a given size: after a change of display scale they are drawn again
  // at their new pixel sizes. Pictures at their own size are kept.
  void forget_drawn_sizes();
  std::size_t size() const { return entries_.size(); }
  // The bytes of the decoded pictures held, as their textures take them.
  std::size_t texture_bytes() const { return texture_bytes_; }
  // Waits until the worker has decoded everything asked for, then takes it in (for tests).
  void settle();
  // The same, waiting `limit` at most and taking in what is done by then, so that the window's
  // first frame shows the pictures its layout asked for. How many pending pictures it took in.
  std::size_t settle_for(std::chrono::milliseconds limit);
  // Calls `visit` with each entry held: its source, the size it is held at and the picture (for
  // tests, which follow what became of each picture).
  void for_each(
      const std::function<void(std::string_view source, int width, int height, const CachedImage&)>& visit) const;

 private:
  struct Key {
    std::string source;
    int width = 0;
    int height = 0;
    auto operator<=>(const Key&) const = default;
  };
  struct Entry {
    CachedImage image;
    std::uint64_t ticket = 0;  // while pending
    std::uint64_t last_frame = 0;
    bool submitted = false;
  };
  using Entries = std::map<Key, Entry>;

  PictureWorker& worker();
  void take_done();
  void release(Entry& entry);
  Entries::iterator erase(Entries::iterator it);
  Entry* stand_in(const Key& key);
  void evict();

  std::unique_ptr<TextureUploader> uploader_;
  std::unique_ptr<PictureWorker> worker_;
  Entries entries_;
  std::unordered_map<std::uint64_t, Key> pending_;
  std::uint64_t next_ticket_ = 1;
  std::uint64_t frame_ = 1;
  std::size_t byte_budget_ = kDefaultByteBudget;
  std::size_t texture_bytes_ = 0;
  std::size_t failures_ = 0;
};

}  // namespace tolvane::ui
