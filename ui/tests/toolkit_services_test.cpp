// The toolkit's outward services: the link opener's refusals and the picture decoder and cache.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_pictures.h"
#include "testsupport/log_capture.h"
#include "ui/toolkit/image_cache.h"
#include "ui/toolkit/image_decode.h"
#include "ui/toolkit/url_opener.h"

namespace tolvane::ui {
namespace {

using testing::png_of;

// Checks what the toolkit does at its borders: which links UrlOpener passes on, which bytes
// decode_image turns into pixels, and how ImageCache ties pictures to uploaded textures. The
// opener tests pass in lambdas that record the address or return an error, so no browser starts.
// The cache test passes in an uploader that writes its uploads and releases to a vector the test
// owns. That test asks for its pictures, calls settle, begins another frame and only then expects
// results, so the order of its calls matters.
TEST(UrlOpener, OnlyAbsoluteWebAddressesReachTheShell) {
  struct Case {
    const char* url;
    bool web;
  };
  const Case cases[] = {
      {"https://kesmark.example/apps", true},
      {"http://127.0.0.1:8080/x?y#z", true},
      {"HTTPS://Example.com", true},
      {"https://user@example.com/", true},
      {"https://[::1]:443/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:someone@example.com", false},
      {"C:\\Windows\\System32\\calc.exe", false},
      {"/usr/bin/xterm", false},
      {"example.com", false},
      {"https://", false},
      {"https:///path", false},
      {"https://@/", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--flag", false},
      {"https://[::1/", false},
      {"", false},
      {"ftp://example.com/", false},
      {"--help", false},
  };
  testsupport::LogCapture log;  // the refusals
  std::vector<std::string> opened;
  // The callback copies the view into a string, because the list is read long after the call has
  // returned. It reports success for whatever it gets, so a false from open can only come from the
  // opener's own check.
  const UrlOpener opener([&](std::string_view url) -> Result<void> {
    opened.emplace_back(url);
    return {};
  });
  for (const Case& c : cases) {
    EXPECT_EQ(model::is_web_address(c.url), c.web) << c.url;
    EXPECT_EQ(opener.open(c.url), c.web) << c.url;
  }
  // The return values alone would not show a refused address that still reached the callback, or
  // one handed over twice. Comparing the whole list, in table order, does.
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    if (c.web) expected.emplace_back(c.url);
  }
  EXPECT_EQ(opened, expected);
}

TEST(UrlOpener, RefusalsAndFailedHandOversAreLogged) {
  testsupport::LogCapture log;
  // Both calls return false, but for different reasons: the file address is refused by the check,
  // while the https one passes it and fails in this callback. The log texts tell the two apart.
  const UrlOpener failing([](std::string_view) -> Result<void> { return make_error("no browser"); });
  EXPECT_FALSE(failing.open("file:///home/user/.ssh/id_rsa"));
  EXPECT_FALSE(failing.open("https://example.com/"));
  EXPECT_EQ(log.messages("tolvane::toolkit"),
            (std::vector<std::string>{"refused to open a link that is not a web address: file:///home/user/.ssh/id_rsa",
                                      "couldn't open https://example.com/: no browser"}));
}

// Returns a view without copying, so the text must outlive the span; string literals do. A literal
// converted to string_view ends at its first zero byte, so test data with a zero in it would be
// cut short.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

constexpr std::string_view kSquareSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='4'><rect width='8' height='4' fill='#ff0000'/></svg>";

TEST(ImageDecode, PngAndSvgDecodeAndTheRestIsRefused) {
  // The colour is packed with red in the highest byte and alpha in the lowest: 0x2d81ff80 is red
  // 0x2d, green 0x81, blue 0xff, alpha 0x80.
  const auto png = png_of(3, 2, 0x2d81ff80);
  EXPECT_EQ(detect_image_format(png), ImageFormat::Png);
  const Result<RgbaImage> decoded = decode_image(png);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded->width, 3);
  EXPECT_EQ(decoded->height, 2);
  // 3 x 2 pixels with 4 bytes each make 24. This is an ASSERT because the next check reads the
  // first four bytes.
  ASSERT_EQ(decoded->rgba.size(), 24u);
  EXPECT_EQ((std::vector<std::uint8_t>(decoded->rgba.begin(), decoded->rgba.begin() + 4)),
            (std::vector<std::uint8_t>{0x2d, 0x81, 0xff, 0x80}))
      << "straight alpha, as stored";

  EXPECT_EQ(detect_image_format(bytes_of("\xFF\xD8\xFF\xE0")), ImageFormat::Jpeg);
  EXPECT_EQ(detect_image_format(bytes_of("  <svg/>")), ImageFormat::Svg);
  // The bytes say nothing here, so the ending of the source name decides, whatever its case.
  EXPECT_EQ(detect_image_format(bytes_of("whatever"), "bytes://kesmark/tolvane.SVG"), ImageFormat::Svg);
  EXPECT_EQ(decode_image(bytes_of("GIF89a....")).error(), "unsupported picture format");
  EXPECT_FALSE(decode_image(bytes_of("\x89PNG\r\n\x1A\n truncated")).ok());

  // A PNG header claiming 100000 x 100000 pixels is refused before anything is allocated.
  auto huge = png_of(1, 1, 0xFFFFFFFF);
  // 100000 is 0x000186A0, written with the highest byte first, as PNG stores its numbers.
  const std::uint8_t side[4] = {0x00, 0x01, 0x86, 0xA0};
  // The width lies at byte 16, after the 8-byte signature and the 4-byte length and 4-byte type of
  // the IHDR chunk; the height follows at byte 20.
  std::copy(side, side + 4, huge.begin() + 16);
  std::copy(side, side + 4, huge.begin() + 20);
  EXPECT_FALSE(decode_image(huge).ok());

  // The drawing is 8x4 by its own attributes. Asking for 16x8 scales it by two, while the call
  // without a size further down gives its own width of 8.
  const Result<RgbaImage> svg = decode_image(bytes_of(kSquareSvg), "", 16, 8);
  ASSERT_TRUE(svg.ok()) << svg.error();
  EXPECT_EQ(svg->width, 16);
  EXPECT_EQ(svg->height, 8);
  EXPECT_EQ((std::vector<std::uint8_t>(svg->rgba.begin(), svg->rgba.begin() + 4)),
            (std::vector<std::uint8_t>{0xff, 0x00, 0x00, 0xff}));
  const Result<RgbaImage> natural = decode_image(bytes_of(kSquareSvg));
  ASSERT_TRUE(natural.ok());
  EXPECT_EQ(natural->width, 8);
  EXPECT_FALSE(decode_image(bytes_of("<svg><unclosed")).ok());
}

// Stands in for the graphics side and draws nothing. It only borrows the vector, which must
// outlive the uploader and the cache that owns it.
class RecordingUploader : public TextureUploader {
 public:
  explicit RecordingUploader(std::vector<std::string>* events) : events_(events) {}
  void* upload(const RgbaImage& image) override {
    events_->push_back("upload " + std::to_string(image.width) + "x" + std::to_string(image.height));
    // The handle is the length of the list after the push, so the first upload gives 1. It is
    // never null, and no two uploads share one, because the list only grows. It is a number in
    // pointer form and must not be dereferenced.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(events_->size()));
  }
  void release(void* texture) override {
    events_->push_back("release " + std::to_string(reinterpret_cast<std::uintptr_t>(texture)));
  }

 private:
  std::vector<std::string>* events_;
};

TEST(ImageCache, DecodesOncePerSourceAndSizeAndKeepsFailures) {
  // Declared outside the inner block so that it outlives the cache, whose destructor still writes
  // release events into it.
  std::vector<std::string> events;
  {
    ImageCache cache(std::make_unique<RecordingUploader>(&events));
    const auto png = png_of(4, 4, 0xFF0000FF);
    cache.begin_frame();
    cache.get("https://example.com/shot.png", png);
    cache.get("https://example.com/broken.png", bytes_of("not a picture"));
    cache.get("bytes://kesmark/tolvane.svg", bytes_of(kSquareSvg), 16, 8);
    cache.get("bytes://kesmark/tolvane.svg", bytes_of(kSquareSvg), 32, 16);
    cache.settle();
    cache.begin_frame();
    // The references are kept and their addresses compared after further calls to get, so an entry
    // must stay where it is while others are looked up.
    const CachedImage& first = cache.get("https://example.com/shot.png", png);
    EXPECT_TRUE(first.ready());
    EXPECT_EQ(first.width, 4);
    // Later calls ignore the bytes: the source is the key.
    const CachedImage& again = cache.get("https://example.com/shot.png", {});
    EXPECT_EQ(&again, &first);
    const CachedImage& broken = cache.get("https://example.com/broken.png", bytes_of("not a picture"));
    EXPECT_EQ(broken.error, "unsupported picture format");
    EXPECT_EQ(broken.texture, nullptr);
    EXPECT_EQ(&cache.get("https://example.com/broken.png", png), &broken) << "a failure is not retried every frame";
    EXPECT_EQ(cache.get("bytes://kesmark/tolvane.svg", bytes_of(kSquareSvg), 16, 8).width, 16);
    EXPECT_EQ(cache.get("bytes://kesmark/tolvane.svg", bytes_of(kSquareSvg), 32, 16).width, 32);
    // Four entries from three sources: the PNG, the broken picture, and the SVG once for each of
    // its two sizes.
    EXPECT_EQ(cache.size(), 4u);
    // forget takes the source without a size, although two sizes are stored under it. Other
    // sources must stay.
    cache.forget("bytes://kesmark/tolvane.svg");
    EXPECT_FALSE(cache.contains("bytes://kesmark/tolvane.svg"));
    EXPECT_TRUE(cache.contains("https://example.com/shot.png"));
  }
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "upload 4x4");
  // Handle 1 belongs to the 4x4 picture, the first upload. It was still cached when the block
  // ended, so its release comes from the cache's destruction.
  EXPECT_EQ(events.back(), "release 1") << "textures go with the cache";
}

}  // namespace
}  // namespace tolvane::ui
