// Every hostile picture (tests/data/hostile-pictures and hostile_pictures.h) ends refused or drawn,
// at its own size and at the sizes the window draws icons at, without touching memory the decoder
// does not own: the sanitizer build runs this too. Each would freeze, exhaust or crash an unguarded
// decoder, so a bound that stopped working shows here as a test that never ends or a sanitizer
// report, not as a slow pass.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <string>

#include "hostile_pictures.h"
#include "ui/toolkit/image_decode.h"

namespace tolvane::ui {
namespace {

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

constexpr const char* kTooComplex = "SVG picture too complex";
constexpr const char* kTooLarge = "picture too large";
constexpr const char* kTooManyScans = "unreadable JPEG picture (too many scans)";

TEST(HostilePictures, EachEndsRefusedOrDrawnAtTheSizesTheWindowAsksFor) {
  // How each ends: refused with this error, or drawn ("").
  const std::map<std::string, std::string> outcomes = {
      {"dash_at_a_million.svg", kTooComplex},
      {"dash_below_float_spacing.svg", kTooComplex},
      {"half_pixel_dash_at_a_million.svg", kTooComplex},
      {"many_half_pixel_dashes.svg", kTooComplex},
      {"gradient_scale_overflow.svg", kTooComplex},
      {"radial_gradient_scale_overflow.svg", kTooComplex},
      {"singular_transform.svg", kTooComplex},
      {"singular_gradient_transform.svg", kTooComplex},
      {"nan_arc.svg", kTooComplex},
      {"placed_beyond_int.svg", kTooComplex},
      {"edge_steps_beyond_int.svg", kTooComplex},
      {"almost_level_edge.svg", ""},
      {"zigzag_round_stroke.svg", kTooComplex},
      {"zeros_4096.png", ""},
      {"zeros_4096_interlaced.png", kTooLarge},
      {"flat_4096_progressive.jpg", ""},
      {"stop_bomb.svg", kTooComplex},
      {"stop_copies.svg", kTooComplex},
      {"gradient_walk.svg", kTooComplex},
      {"wide_zigzag.svg", kTooComplex},
      {"large_document.svg", kTooComplex},
      {"crossing_path.svg", kTooComplex},
      {"progressive_250_scans.jpg", kTooManyScans},
      {"progressive_5000_scans.jpg", kTooManyScans},
  };
  const std::vector<testing::HostilePicture> pictures = testing::hostile_pictures();
  ASSERT_EQ(pictures.size(), outcomes.size());
  for (const testing::HostilePicture& picture : pictures) {
    SCOPED_TRACE(picture.name);
    ASSERT_FALSE(picture.bytes.empty()) << "the picture is there";
    const auto outcome = outcomes.find(picture.name);
    ASSERT_NE(outcome, outcomes.end());
    const bool svg = detect_image_format(bytes_of(picture.bytes), picture.name) == ImageFormat::Svg;
    for (const int side : {0, 80, 96, 192}) {
      SCOPED_TRACE(side);
      const Result<RgbaImage> image = decode_image(bytes_of(picture.bytes), picture.name, side, side);
      if (!outcome->second.empty()) {
        ASSERT_FALSE(image.ok());
        EXPECT_EQ(image.error(), outcome->second);
        continue;
      }
      ASSERT_TRUE(image.ok()) << image.error();
      ASSERT_GT(image->width, 0);
      ASSERT_GT(image->height, 0);
      if (side > 0) {
        EXPECT_LE(image->width, side);
        EXPECT_LE(image->height, side);
        if (svg) {
          EXPECT_EQ(image->width, side) << "an SVG is drawn into the box";
        }
      }
      ASSERT_EQ(image->rgba.size(), static_cast<std::size_t>(image->width) * image->height * 4);
    }
  }
}

TEST(HostilePictures, TheLargeRasterPicturesAreDrawnSmallWithTheirColour) {
  const struct {
    const char* name;
    std::array<int, 4> colour;
  } cases[] = {
      {"zeros_4096.png", {0, 0, 0, 255}},
      {"flat_4096_progressive.jpg", {90, 90, 90, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = testing::hostile_picture_file(c.name);
    const Result<RgbaImage> image = decode_image(bytes_of(bytes), c.name, 96, 96);
    ASSERT_TRUE(image.ok()) << image.error();
    ASSERT_EQ(image->width, 96);
    ASSERT_EQ(image->height, 96);
    for (const std::size_t at : {std::size_t{0}, image->rgba.size() / 2, image->rgba.size() - 4}) {
      for (std::size_t channel = 0; channel < 4; ++channel) {
        EXPECT_LE(std::abs(image->rgba[at + channel] - c.colour[channel]), 3) << "byte " << at + channel;
      }
    }
  }
}

}  // namespace
}  // namespace tolvane::ui
