// SVG pictures on every build: each picture the program ships draws, a document is fitted into the
// size asked for with its aspect ratio kept, and broken or oversize documents are refused.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/brand_profile.h"
#include "ui/toolkit/image_decode.h"
#include "ui/widgets/social_icons.h"
#include "ui/widgets/social_links_model.h"

namespace tolvane::ui {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::uint8_t alpha_at(const RgbaImage& image, int x, int y) {
  return image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
}

TEST(SvgPictures, EveryPictureTheProgramShipsDraws) {
  const model::BrandProfile& profile = model::builtin_profile();
  std::vector<std::pair<std::string, std::string_view>> pictures;
  for (const model::ProfileIcon& icon : profile.icons) pictures.emplace_back(icon.uri, icon.bytes);
  pictures.emplace_back(profile.launcher_icon.uri, profile.launcher_icon.bytes);
  for (const char* network : {"X", "Instagram", "YouTube", "LinkedIn", "TikTok"}) {
    pictures.emplace_back(network, social_icon_svg(social_icon_source(network)));
  }
  ASSERT_GE(pictures.size(), 20u);
  for (const auto& [name, bytes] : pictures) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(detect_image_format(bytes_of(bytes), name), ImageFormat::Svg);
    const Result<RgbaImage> image = decode_image(bytes_of(bytes), name, 48, 48);
    ASSERT_TRUE(image.ok()) << image.error();
    ASSERT_EQ(image->width, 48);
    ASSERT_EQ(image->height, 48);
    int inked = 0;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 48; ++x) inked += alpha_at(*image, x, y) > 200 ? 1 : 0;
    }
    EXPECT_GT(inked, 48 * 48 / 10) << "the picture is drawn";
  }
}

TEST(SvgPictures, ADocumentIsFittedAndCentredWithItsAspectRatio) {
  // Twice as wide as tall, drawn into a square: a band across the middle, empty above and below.
  constexpr std::string_view kWide =
      "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10' viewBox='0 0 2 1'>"
      "<rect width='2' height='1' fill='#00ff00'/></svg>";
  const Result<RgbaImage> image = decode_image(bytes_of(kWide), "", 40, 40);
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_EQ(alpha_at(*image, 20, 5), 0) << "above the band";
  EXPECT_EQ(alpha_at(*image, 20, 34), 0) << "below the band";
  EXPECT_EQ(alpha_at(*image, 1, 20), 255) << "the band reaches the left edge";
  EXPECT_EQ(alpha_at(*image, 38, 20), 255) << "and the right edge";
  const std::size_t centre = (20u * 40 + 20) * 4;
  EXPECT_EQ((std::vector<std::uint8_t>(image->rgba.begin() + centre, image->rgba.begin() + centre + 4)),
            (std::vector<std::uint8_t>{0x00, 0xff, 0x00, 0xff}));
}

TEST(SvgPictures, AShapeWithOnlyLevelEdgesIsSkippedAndTheNextOneDrawn) {
  // The first shape's outline is a flat line: the rasteriser stores none of its edges (found by
  // fuzzing, where the sanitizers saw a null edge list sorted).
  constexpr std::string_view kFlatFirst =
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
      "<polygon points='0,5 10,5' fill='#000'/><rect width='10' height='10' fill='#0000ff'/></svg>";
  const Result<RgbaImage> image = decode_image(bytes_of(kFlatFirst), "", 10, 10);
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_EQ(alpha_at(*image, 5, 5), 255);
}

TEST(SvgPictures, HostileDocumentsFoundByFuzzingAreDrawnOrRefusedSafely) {
  // A gradient of one stop paints its colour; one of none paints nothing. The renderer once read
  // 256 stops, or the one before the first.
  constexpr std::string_view kOneStop =
      "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><defs><linearGradient id='g'>"
      "<stop offset='0' stop-color='#00ff00'/></linearGradient><linearGradient id='n'/></defs>"
      "<rect width='4' height='2' fill='url(#g)'/><rect y='2' width='4' height='2' fill='url(#n)'/></svg>";
  const Result<RgbaImage> gradients = decode_image(bytes_of(kOneStop), "", 4, 4);
  ASSERT_TRUE(gradients.ok()) << gradients.error();
  const std::size_t top = (1u * 4 + 1) * 4;
  EXPECT_EQ((std::vector<std::uint8_t>(gradients->rgba.begin() + top, gradients->rgba.begin() + top + 4)),
            (std::vector<std::uint8_t>{0x00, 0xff, 0x00, 0xff}));
  EXPECT_EQ(alpha_at(*gradients, 1, 3), 0);

  // A "url(" never closed at the very end of an attribute: read up to 63 bytes on.
  const Result<RgbaImage> unclosed =
      decode_image(bytes_of("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' "
                            "height='4' fill='url(#b'/></svg>"),
                   "", 4, 4);
  EXPECT_TRUE(unclosed.ok()) << unclosed.error();

  // Numbers beyond float's range, or placed beyond int's once scaled, are refused.
  for (const char* document :
       {"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><path d='M1 1 A20 30 1e3845 1 0 9 9'/></svg>",
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><path d='M1 1 L90555555555 9 L1 9 Z'/></svg>",
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 0.00001 0.00001'><path d='M1 1 L900000 9 L1 9 "
        "Z'/></svg>"}) {
    SCOPED_TRACE(document);
    const Result<RgbaImage> image = decode_image(bytes_of(document), "", 64, 64);
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error(), "SVG picture too complex");
  }
  // Colours whose digits read as a large number are colours, not numbers.
  EXPECT_TRUE(decode_image(bytes_of("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' "
                                    "height='4' fill='#a1e9ff'/></svg>"),
                           "", 4, 4)
                  .ok());
}

TEST(SvgPictures, ComplexAndOversizeDocumentsAreRefused) {
  std::string many_shapes = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>";
  for (int i = 0; i < 5000; ++i) many_shapes += "<rect width='1' height='1'/>";
  many_shapes += "</svg>";
  const Result<RgbaImage> complex = decode_image(bytes_of(many_shapes), "", 10, 10);
  ASSERT_FALSE(complex.ok());
  EXPECT_EQ(complex.error(), "SVG picture too complex");
  // Each side is allowed, the pixels in all are not.
  const Result<RgbaImage> large =
      decode_image(bytes_of("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>"), "", 8000, 8000);
  ASSERT_FALSE(large.ok());
  EXPECT_EQ(large.error(), "picture too large");
}

TEST(SvgPictures, BrokenAndOversizeDocumentsAreRefused) {
  const std::string photo(model::builtin_profile().icons.front().bytes);
  const struct {
    std::string name;
    std::string bytes;
    int width;
    int height;
    std::string error;  // empty: the decoder's own reason
  } cases[] = {
      {"unclosed", "<svg><unclosed", 0, 0, ""},
      {"cut short", photo.substr(0, photo.size() / 2), 32, 32, ""},
      {"not SVG at all", "<?xml version='1.0'?><html></html>", 32, 32, ""},
      {"too large by itself", "<svg xmlns='http://www.w3.org/2000/svg' width='9000' height='10'/>", 0, 0,
       "picture too large"},
      {"asked too large", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>", 10, 8193,
       "picture too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<RgbaImage> image = decode_image(bytes_of(c.bytes), "", c.width, c.height);
    ASSERT_FALSE(image.ok());
    if (!c.error.empty()) {
      EXPECT_EQ(image.error(), c.error);
    }
  }
}

}  // namespace
}  // namespace tolvane::ui
