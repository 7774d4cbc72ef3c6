#pragma once
// Pictures by source, decoded once and kept as GPU textures for as long as the window lives or
// until forgotten. The key is the picture's source (an address or "bytes://..." name) and, for SVG,
// the pixel size it was drawn at.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/graphics/texture_renderer.h"
#include "ui/toolkit/image_decode.h"

namespace tolvane::ui {

// Turns decoded pictures into textures the draw lists can sample.
class TextureUploader {
 public:
  virtual ~TextureUploader() = default;
  virtual void* upload(const DecodedImage& image) = 0;  // the texture id
  virtual void release(void* texture) = 0;
};

// Textures made through the renderer seam, which must outlive the uploader.
std::unique_ptr<TextureUploader> renderer_texture_uploader(TextureRenderer& renderer);

struct CachedImage {
  int width = 0;  // pixels
  int height = 0;
  void* texture = nullptr;           // null without an uploader (headless frames)
  std::optional<std::string> error;  // why the picture cannot be shown
  bool ok() const { return !error.has_value(); }
};

class ImageCache {
 public:
  // Without an uploader pictures are decoded but get no texture.
  explicit ImageCache(std::unique_ptr<TextureUploader> uploader = nullptr);
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  void set_uploader(std::unique_ptr<TextureUploader> uploader);

  // The picture of `source`, decoded from `bytes` the first time (later calls ignore `bytes`); an
  // SVG is drawn at `svg_width` x `svg_height` pixels (its own size for 0), a cache entry per size.
  // A failure is kept too, so that a broken picture is not decoded again every frame.
  const CachedImage& get(std::string_view source, std::span<const std::uint8_t> bytes, int svg_width = 0,
                         int svg_height = 0);

  // Whether `source` (at any size) is cached.
  bool contains(std::string_view source) const;
  // Drops every entry of `source`, releasing their textures.
  void forget(std::string_view source);
  // Drops every SVG entry, releasing its texture: after a change of display scale they are drawn
  // again at their new pixel size. Decoded raster pictures are kept.
  void forget_drawn_sizes();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Key {
    std::string source;
    int width = 0;
    int height = 0;
    auto operator<=>(const Key&) const = default;
  };
  std::unique_ptr<TextureUploader> uploader_;
  std::map<Key, CachedImage> entries_;
};

}  // namespace tolvane::ui
