// PNG and JPEG pictures from outside: real files decode to their pixels, and hostile ones (kept in
// tests/data/pictures, some found by fuzzing) are refused, or decoded, without touching memory the
// decoder does not own. The sanitizer build runs these too.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/paths.h"
#include "ui/toolkit/image_cache.h"
#include "ui/toolkit/image_decode.h"

namespace tolvane::ui {
namespace {

std::vector<std::uint8_t> picture(const std::string& name) {
  std::ifstream in(testsupport::source_dir() / "ui" / "tests" / "data" / "pictures" / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::array<int, 4> pixel(const DecodedImage& image, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

// JPEG is lossy: a colour is right when each channel is within a few steps of it.
void expect_near(const std::array<int, 4>& got, const std::array<int, 4>& want) {
  for (std::size_t i = 0; i < 4; ++i) EXPECT_LE(std::abs(got[i] - want[i]), 6) << "channel " << i;
}

TEST(PictureDecoders, RealPicturesDecodeToTheirPixels) {
  const struct {
    const char* name;
    ImageFormat format;
    int width;
    int height;
    std::array<int, 4> left;
    std::array<int, 4> right;
  } cases[] = {
      {"two_colours.jpg", ImageFormat::Jpeg, 32, 16, {200, 30, 60, 255}, {20, 90, 210, 255}},
      {"two_colours_progressive.jpg", ImageFormat::Jpeg, 32, 16, {200, 30, 60, 255}, {20, 90, 210, 255}},
      {"two_greys.jpg", ImageFormat::Jpeg, 32, 16, {40, 40, 40, 255}, {220, 220, 220, 255}},
      // An empty chunk before the pixel data is allowed, and once made a decoder copy to a null pointer.
      {"zero_length_chunk.png", ImageFormat::Png, 4, 2, {255, 0, 0, 255}, {0, 0, 255, 128}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = picture(c.name);
    EXPECT_EQ(detect_image_format(bytes), c.format);
    const Result<DecodedImage> image = decode_image(bytes);
    ASSERT_TRUE(image.ok()) << image.error();
    ASSERT_EQ(image->width, c.width);
    ASSERT_EQ(image->height, c.height);
    ASSERT_EQ(image->rgba.size(), static_cast<std::size_t>(c.width) * c.height * 4);
    for (int y = 0; y < c.height; ++y) {
      expect_near(pixel(*image, 0, y), c.left);
      expect_near(pixel(*image, c.width - 1, y), c.right);
    }
  }
}

TEST(PictureDecoders, HostilePicturesAreRefused) {
  const struct {
    const char* name;
    const char* error;  // the start of the error
  } cases[] = {
      {"dht_counts_over_256.jpg", "unreadable JPEG picture"},
      {"dht_counts_found_by_fuzzing.jpg", "unreadable JPEG picture"},
      {"huge_header.png", "picture too large"},
      {"huge_header.jpg", "picture too large"},
      {"many_pixels.png", "picture too large"},
      {"bad_crc.png", "unreadable PNG picture"},
      {"cut_short.png", "unreadable PNG picture"},
      {"cut_short.jpg", "unreadable JPEG picture (the picture is cut short)"},
      {"many_scans.jpg", "unreadable JPEG picture (too many scans)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<DecodedImage> image = decode_image(picture(c.name));
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error().rfind(c.error, 0), 0u) << image.error();
  }
}

TEST(PictureDecoders, AnIconThatIsReallyAJpegIsDecodedAsOneThroughTheCache) {
  ImageCache cache(nullptr);
  cache.get("https://example.com/icon.png", picture("two_colours.jpg"));
  cache.get("https://example.com/shot.png", picture("dht_counts_over_256.jpg"));
  cache.settle();
  EXPECT_EQ(cache.get("https://example.com/icon.png", picture("two_colours.jpg")).width, 32);
  const CachedImage& hostile = cache.get("https://example.com/shot.png", picture("dht_counts_over_256.jpg"));
  ASSERT_FALSE(hostile.ok());
  ASSERT_TRUE(hostile.error.has_value());
  EXPECT_EQ(hostile.error->rfind("unreadable JPEG picture", 0), 0u) << *hostile.error;
}

}  // namespace
}  // namespace tolvane::ui
