#pragma once
// Raster pictures are decoded at the size they are drawn at: a picture larger than its box is
// shrunk as its rows arrive, so that a large picture never sits whole in memory at its own size.
// Header only: the decoders are also built alone, into the fuzz targets.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ui/toolkit/image_decode.h"

namespace tolvane::ui {

struct PictureSize {
  int width = 0;
  int height = 0;
};

// The size a `width` x `height` picture is drawn at within a box: scaled down to fit it with its
// aspect ratio kept, never enlarged, and its own size when either side of the box is 0.
inline PictureSize fitted_size(int width, int height, int box_width, int box_height);

// Shrinks a picture row by row: each target pixel is the average of the source pixels that fall in
// it (a box filter), weighted by their alpha so that transparent pixels lend it no colour.
class RowScaler {
 public:
  // Gives `out` its size (at most the source's on each side) and its pixels.
  RowScaler(int source_width, int source_height, PictureSize size, RgbaImage& out);

  // The next row of the source, top first: source_width straight-alpha RGBA pixels.
  void add(const std::uint8_t* row);

 private:
  void finish_row();

  int source_width_;
  int source_height_;
  RgbaImage& out_;
  std::vector<int> column_;           // the target column of each source column
  std::vector<std::uint32_t> width_;  // how many source columns each target column takes
  std::vector<std::uint64_t> sums_;   // per target column: red, green and blue times alpha, alpha
  int source_row_ = 0;
  int target_row_ = 0;
  std::uint32_t rows_ = 0;  // source rows summed into the target row
};

inline PictureSize fitted_size(int width, int height, int box_width, int box_height) {
  if (box_width <= 0 || box_height <= 0 || (width <= box_width && height <= box_height)) return {width, height};
  // The side that reaches its edge of the box first is exactly that edge; the other is rounded.
  const double scale = std::min(static_cast<double>(box_width) / width, static_cast<double>(box_height) / height);
  const auto side = [&](int own, int box) {
    const double scaled = own * scale;
    return std::clamp(static_cast<int>(std::lround(scaled)), 1, box);
  };
  return {side(width, box_width), side(height, box_height)};
}

inline RowScaler::RowScaler(int source_width, int source_height, PictureSize size, RgbaImage& out)
    : source_width_(source_width), source_height_(source_height), out_(out) {
  out_.width = std::min(size.width, source_width);
  out_.height = std::min(size.height, source_height);
  out_.rgba.assign(static_cast<std::size_t>(out_.width) * static_cast<std::size_t>(out_.height) * 4, 0);
  if (out_.width == source_width_ && out_.height == source_height_) return;
  column_.resize(static_cast<std::size_t>(source_width_));
  width_.assign(static_cast<std::size_t>(out_.width), 0);
  for (int x = 0; x < source_width_; ++x) {
    const auto target = static_cast<int>(static_cast<std::int64_t>(x) * out_.width / source_width_);
    column_[static_cast<std::size_t>(x)] = target;
    ++width_[static_cast<std::size_t>(target)];
  }
  sums_.assign(static_cast<std::size_t>(out_.width) * 4, 0);
}

inline void RowScaler::add(const std::uint8_t* row) {
  if (source_row_ >= source_height_) return;
  if (column_.empty()) {
    const std::size_t stride = static_cast<std::size_t>(source_width_) * 4;
    std::memcpy(out_.rgba.data() + stride * static_cast<std::size_t>(source_row_), row, stride);
    ++source_row_;
    return;
  }
  const auto target = static_cast<int>(static_cast<std::int64_t>(source_row_) * out_.height / source_height_);
  if (target != target_row_) {
    finish_row();
    target_row_ = target;
  }
  for (int x = 0; x < source_width_; ++x) {
    const std::uint8_t* pixel = row + static_cast<std::size_t>(x) * 4;
    std::uint64_t* sum = &sums_[static_cast<std::size_t>(column_[static_cast<std::size_t>(x)]) * 4];
    const std::uint64_t alpha = pixel[3];
    sum[0] += pixel[0] * alpha;
    sum[1] += pixel[1] * alpha;
    sum[2] += pixel[2] * alpha;
    sum[3] += alpha;
  }
  ++rows_;
  if (++source_row_ == source_height_) finish_row();
}

inline void RowScaler::finish_row() {
  if (rows_ == 0) return;
  std::uint8_t* out = out_.rgba.data() + static_cast<std::size_t>(target_row_) * out_.width * 4;
  for (int x = 0; x < out_.width; ++x) {
    std::uint64_t* sum = &sums_[static_cast<std::size_t>(x) * 4];
    const std::uint64_t pixels = static_cast<std::uint64_t>(width_[static_cast<std::size_t>(x)]) * rows_;
    const std::uint64_t alpha = sum[3];
    for (int channel = 0; channel < 3; ++channel) {
      out[x * 4 + channel] = alpha == 0 ? 0 : static_cast<std::uint8_t>((sum[channel] + alpha / 2) / alpha);
    }
    out[x * 4 + 3] = static_cast<std::uint8_t>((alpha + pixels / 2) / pixels);
    std::fill(sum, sum + 4, 0);
  }
  rows_ = 0;
}

}  // namespace tolvane::ui
