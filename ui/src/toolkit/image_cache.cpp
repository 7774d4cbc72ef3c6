#include "ui/toolkit/image_cache.h"

#include <cstdint>

namespace tolvane::ui {

namespace {

class RendererTextureUploader final : public TextureUploader {
 public:
  explicit RendererTextureUploader(TextureRenderer& renderer) : renderer_(renderer) {}
  void* upload(const DecodedImage& image) override {
    return renderer_.create_texture(image.width, image.height, image.rgba.data());
  }
  void release(void* texture) override { renderer_.release_texture(texture); }

 private:
  TextureRenderer& renderer_;
};

}  // namespace

std::unique_ptr<TextureUploader> renderer_texture_uploader(TextureRenderer& renderer) {
  return std::make_unique<RendererTextureUploader>(renderer);
}

ImageCache::ImageCache(std::unique_ptr<TextureUploader> uploader) : uploader_(std::move(uploader)) {}

ImageCache::~ImageCache() {
  if (!uploader_) return;
  for (auto& [key, entry] : entries_) {
    if (entry.texture != nullptr) uploader_->release(entry.texture);
  }
}

void ImageCache::set_uploader(std::unique_ptr<TextureUploader> uploader) { uploader_ = std::move(uploader); }

const CachedImage& ImageCache::get(std::string_view source, std::span<const std::uint8_t> bytes, int svg_width,
                                   int svg_height) {
  const bool svg = detect_image_format(bytes, source) == ImageFormat::Svg;
  Key key{std::string(source), svg ? svg_width : 0, svg ? svg_height : 0};
  if (const auto found = entries_.find(key); found != entries_.end()) return found->second;
  CachedImage entry;
  Result<DecodedImage> decoded = decode_image(bytes, source, svg_width, svg_height);
  if (decoded) {
    entry.width = decoded->width;
    entry.height = decoded->height;
    if (uploader_) entry.texture = uploader_->upload(*decoded);
  } else {
    entry.error = decoded.error();
  }
  return entries_.emplace(std::move(key), std::move(entry)).first->second;
}

bool ImageCache::contains(std::string_view source) const {
  const auto found = entries_.lower_bound(Key{std::string(source), INT32_MIN, INT32_MIN});
  return found != entries_.end() && found->first.source == source;
}

void ImageCache::forget(std::string_view source) {
  auto it = entries_.lower_bound(Key{std::string(source), INT32_MIN, INT32_MIN});
  while (it != entries_.end() && it->first.source == source) {
    if (uploader_ && it->second.texture != nullptr) uploader_->release(it->second.texture);
    it = entries_.erase(it);
  }
}

void ImageCache::forget_drawn_sizes() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->first.width == 0 && it->first.height == 0) {
      ++it;
      continue;
    }
    if (uploader_ && it->second.texture != nullptr) uploader_->release(it->second.texture);
    it = entries_.erase(it);
  }
}

}  // namespace tolvane::ui
