// PNG and JPEG pictures from outside: real files decode to their pixels, a picture larger than the
// size it is drawn at is decoded at that size, and hostile ones (kept in tests/data/pictures, some
// found by fuzzing) are refused, or decoded, without touching memory the decoder does not own. The
// sanitizer build runs these too.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture_writers.h"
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

std::array<int, 4> pixel(const RgbaImage& image, int x, int y) {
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
    const Result<RgbaImage> image = decode_image(bytes);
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

// Left half red, right half blue.
std::array<std::uint8_t, 4> halves(int x, int width) {
  return x < width / 2 ? std::array<std::uint8_t, 4>{220, 20, 30, 255} : std::array<std::uint8_t, 4>{20, 40, 230, 255};
}

TEST(PictureDecoders, APictureLargerThanItsBoxIsDecodedAtTheSizeItIsDrawnAt) {
  const auto wide = [](int x, int) { return halves(x, 1000); };
  const struct {
    const char* kind;
    std::vector<std::uint8_t> bytes;
  } pictures[] = {
      {"PNG", testing::png_picture(1000, 500, wide)},
      {"interlaced PNG", testing::png_picture(1000, 500, wide, true)},
      {"JPEG", testing::jpeg_picture(1000, 500, wide)},
      {"progressive JPEG", testing::jpeg_picture(1000, 500, wide, testing::JpegKind::Progressive)},
      {"CMYK JPEG", testing::jpeg_picture(1000, 500, wide, testing::JpegKind::Cmyk)},
  };
  const struct {
    int box_width;
    int box_height;
    int width;
    int height;
  } boxes[] = {
      {100, 100, 100, 50},      // the width reaches the box first
      {400, 50, 100, 50},       // the height does
      {333, 77, 154, 77},       // and the other side is rounded
      {2000, 2000, 1000, 500},  // never enlarged
      {0, 0, 1000, 500},        // its own size
      {100, 0, 1000, 500},      // and so when either side is 0
  };
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.kind);
    ASSERT_FALSE(picture.bytes.empty());
    for (const auto& box : boxes) {
      SCOPED_TRACE(std::to_string(box.box_width) + " x " + std::to_string(box.box_height));
      const Result<RgbaImage> image = decode_image(picture.bytes, "", box.box_width, box.box_height);
      ASSERT_TRUE(image.ok()) << image.error();
      ASSERT_EQ(image->width, box.width);
      ASSERT_EQ(image->height, box.height);
      ASSERT_EQ(image->rgba.size(), static_cast<std::size_t>(box.width) * box.height * 4);
      // Each half keeps its colour, away from where they meet.
      for (const int y : {0, box.height / 2, box.height - 1}) {
        expect_near(pixel(*image, 0, y), {220, 20, 30, 255});
        expect_near(pixel(*image, box.width / 2 - 3, y), {220, 20, 30, 255});
        expect_near(pixel(*image, box.width / 2 + 3, y), {20, 40, 230, 255});
        expect_near(pixel(*image, box.width - 1, y), {20, 40, 230, 255});
      }
    }
  }
}

TEST(PictureDecoders, ShrinkingAveragesThePixelsAndTransparentOnesLendNoColour) {
  // Opaque red beside transparent green, one pixel each: every pixel of the half-size picture
  // takes two of each, so it is red at half its opacity, with no green in it.
  const auto checks = [](int x, int y) {
    return (x + y) % 2 == 0 ? std::array<std::uint8_t, 4>{255, 0, 0, 255} : std::array<std::uint8_t, 4>{0, 255, 0, 0};
  };
  const Result<RgbaImage> checked = decode_image(testing::png_picture(200, 200, checks), "", 100, 100);
  ASSERT_TRUE(checked.ok()) << checked.error();
  ASSERT_EQ(checked->width, 100);
  for (const int at : {0, 37, 99}) EXPECT_EQ(pixel(*checked, at, at), (std::array<int, 4>{255, 0, 0, 128}));
  // Grey steps across: each pixel of the picture a tenth the width is the mean of its ten.
  const auto steps = [](int x, int) {
    const auto grey = static_cast<std::uint8_t>(x % 10 * 20);
    return std::array<std::uint8_t, 4>{grey, grey, grey, 255};
  };
  const Result<RgbaImage> averaged = decode_image(testing::png_picture(1000, 10, steps), "", 100, 100);
  ASSERT_TRUE(averaged.ok()) << averaged.error();
  ASSERT_EQ(averaged->width, 100);
  ASSERT_EQ(averaged->height, 1);
  EXPECT_EQ(pixel(*averaged, 42, 0), (std::array<int, 4>{90, 90, 90, 255}));
  // However thin, a picture keeps a row.
  const Result<RgbaImage> thin = decode_image(testing::png_picture(4000, 1, steps), "", 96, 96);
  ASSERT_TRUE(thin.ok()) << thin.error();
  EXPECT_EQ(thin->width, 96);
  EXPECT_EQ(thin->height, 1);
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
    const Result<RgbaImage> image = decode_image(picture(c.name));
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
