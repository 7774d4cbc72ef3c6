// The SVG renderer's bounds, from the side of what they let through: what NanoSVG would draw wrong
// or from memory it never wrote is drawn right, and documents near a bound but within it still
// draw. (What is refused is in hostile_pictures_test.cpp.)

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "ui/toolkit/image_decode.h"

namespace tolvane::ui {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::array<int, 4> pixel(const RgbaImage& image, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

std::string document(std::string_view body, int side = 64) {
  const std::string size = std::to_string(side);
  return "<svg xmlns='http://www.w3.org/2000/svg' width='" + size + "' height='" + size + "'>" + std::string(body) +
         "</svg>";
}

RgbaImage drawn(const std::string& svg, int side = 64) {
  Result<RgbaImage> image = decode_image(bytes_of(svg), "picture.svg", side, side);
  EXPECT_TRUE(image.ok()) << image.error();
  return image.ok() ? std::move(*image) : RgbaImage{};
}

TEST(SvgBounds, AnAlmostLevelEdgeIsDrawnWhereItLies) {
  // Its slope is beyond what NanoSVG holds in int; the shape below it is filled, nothing above it.
  const RgbaImage image = drawn(
      "<svg xmlns='http://www.w3.org/2000/svg' width='96' height='96'><path d='M0 20.099999L96 20.100003L96 "
      "76L0 76Z' fill='#0000ff'/></svg>",
      96);
  ASSERT_EQ(image.width, 96);
  for (const int x : {0, 48, 95}) {
    EXPECT_EQ(pixel(image, x, 19)[3], 0) << x;
    EXPECT_GT(pixel(image, x, 20)[3], 150) << x;
    EXPECT_EQ(pixel(image, x, 50), (std::array<int, 4>{0, 0, 255, 255})) << x;
    EXPECT_EQ(pixel(image, x, 80)[3], 0) << x;
  }
}

TEST(SvgBounds, TheLastDashIsStrokedLikeTheOthers) {
  // A dash longer than the path makes the whole path its last dash, which NanoSVG strokes with
  // directions it never computed: it must come out as the same path undashed.
  const std::string path = "<path d='M10 10 L50 10 L50 50 L20 40' fill='none' stroke='#000' stroke-width='6'";
  const RgbaImage dashed = drawn(document(path + " stroke-dasharray='500 10'/>"));
  const RgbaImage plain = drawn(document(path + "/>"));
  EXPECT_EQ(dashed.rgba, plain.rgba);
}

TEST(SvgBounds, DashesAreDrawnWithTheirGaps) {
  // Dashes of 8 and gaps of 4 along y = 32, the pattern shifted by 2.
  const RgbaImage image = drawn(
      document("<path d='M0 32 H64' stroke='#000' stroke-width='4' stroke-dasharray='8 4' stroke-dashoffset='2'/>"));
  for (int x = 0; x < 64; ++x) {
    const int place = (x + 2) % 12;
    if (place == 0 || place == 7 || place == 8 || place == 11) continue;  // the ends of a dash
    EXPECT_EQ(pixel(image, x, 32)[3] > 128, place < 8) << x;
  }
}

TEST(SvgBounds, AGradientWithoutLengthPaintsItsLastStop) {
  // The line from (x1, y1) to (x2, y2) has no length: its matrix cannot be inverted.
  const RgbaImage image =
      drawn(document("<defs><linearGradient id='g' x1='0.5' y1='0.5' x2='0.5' y2='0.5'><stop offset='0' "
                     "stop-color='#ff0000'/><stop offset='1' stop-color='#00ff00'/></linearGradient></defs>"
                     "<rect width='64' height='64' fill='url(#g)'/>"));
  EXPECT_EQ(pixel(image, 32, 32), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST(SvgBounds, DocumentsWithinTheBoundsDraw) {
  // An arc drawn as a disc.
  const RgbaImage disc = drawn(document("<path d='M10 32 A22 22 0 1 1 54 32 A22 22 0 1 1 10 32Z'/>"));
  EXPECT_EQ(pixel(disc, 32, 32)[3], 255);
  EXPECT_EQ(pixel(disc, 2, 2)[3], 0);
  // Many shapes painted with one gradient of many stops, through a reference.
  std::string stops = "<linearGradient id='stops'>";
  for (int i = 0; i <= 100; ++i) stops += "<stop offset='" + std::to_string(i / 100.0) + "' stop-color='#0000ff'/>";
  std::string shapes = stops + "</linearGradient><linearGradient id='g' xlink:href='#stops'/>";
  for (int i = 0; i < 1000; ++i)
    shapes += "<rect x='" + std::to_string(i % 64) + "' width='1' height='64' fill='url(#g)'/>";
  const RgbaImage painted = drawn(document(shapes));
  EXPECT_EQ(pixel(painted, 40, 40), (std::array<int, 4>{0, 0, 255, 255}));
  // A dashed circle, a wide round-joined stroke and a transformed group, at a large size.
  const RgbaImage strokes =
      drawn(document("<g transform='translate(32 32) scale(0.9) rotate(30)'><circle r='25' fill='none' stroke='#000' "
                     "stroke-width='3' stroke-dasharray='4 2'/><path d='M-20 0 L0 -20 L20 0' fill='none' "
                     "stroke='#f00' stroke-width='12' stroke-linejoin='round' stroke-linecap='round'/></g>"),
            1024);
  EXPECT_EQ(strokes.width, 1024);
}

TEST(SvgBounds, AStrokeFarWiderThanAnyPictureIsRefused) {
  const Result<RgbaImage> image = decode_image(
      bytes_of(document("<path d='M10 10 L50 50' stroke='#000' stroke-width='1000000'/>")), "picture.svg", 96, 96);
  ASSERT_FALSE(image.ok());
  EXPECT_EQ(image.error(), "SVG picture too complex");
}

}  // namespace
}  // namespace tolvane::ui
