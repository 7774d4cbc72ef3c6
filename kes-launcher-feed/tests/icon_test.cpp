/*
 * Passes icon descriptions and bytes to verify_icon_bytes and compares its single outcome, where
 * an empty optional means accepted. The cases fix which failure is reported first: the overall
 * size limit comes before the declared size, and that before the SHA-256 digest. The PNG signature
 * matters only when the address ends in .png, in either case of letters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "feed/digest.h"
#include "feed/repository_document.h"

namespace tolvane::feed {
namespace {

// Lengths are given because the second piece starts with NUL bytes, at which a plain literal would
// stop. The whole is 8 + 8 + 6 = 22 bytes.
const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\rIHDR", 8) + "pixels";
const std::string svg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><rect width="8" height="8"/></svg>)";

// Size and digest are taken from the bytes given, so the description matches them until a case
// changes one side.
model::RepositoryIcon icon_for(std::string_view bytes, std::string url) {
  model::RepositoryIcon icon;
  icon.url = std::move(url);
  icon.sha256 = sha256_hex(bytes);
  icon.size = bytes.size();
  return icon;
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
  return text;
}

TEST(IconBytes, OutcomesInOrder) {
  const std::string big(kMaxIconSize + 1, 'x');
  // Keeps the PNG start, so the padded file meets the signature check and exactly kMaxIconSize
  // bytes are seen to pass.
  const std::string largest = png + std::string(kMaxIconSize - png.size(), 'x');
  std::string altered = png;
  // Flipping one bit keeps the length, so the size check passes and only the digest can differ.
  altered.back() ^= 0x01;
  std::string not_png = png;
  // icon_for computes its digest over these altered bytes, so size and digest match and only the
  // signature is wrong.
  not_png[1] = 'p';

  struct Case {
    const char* what;
    model::RepositoryIcon icon;
    std::string bytes;
    std::optional<FeedError> expected;
  };
  auto with = [](model::RepositoryIcon icon, auto change) {
    change(icon);
    return icon;
  };
  // Capitals in the digest are accepted, but a trailing blank is not trimmed away. A size of 0 is
  // no failure in itself.
  const Case cases[] = {
      {"png passes", icon_for(png, "https://h/i/app.png"), png, std::nullopt},
      {"svg passes", icon_for(svg, "https://h/i/app.svg"), svg, std::nullopt},
      {"digest in capitals", with(icon_for(png, "https://h/i/app.png"), [](auto& i) { i.sha256 = upper(i.sha256); }),
       png, std::nullopt},
      {"address in capitals", icon_for(png, "https://h/i/APP.PNG"), png, std::nullopt},
      {"largest allowed", icon_for(largest, "https://h/i/app.png"), largest, std::nullopt},
      {"one byte too many for any icon", icon_for(big, "https://h/i/app.svg"), big, FeedError::TooLarge},
      {"too large beats a size mismatch", icon_for(png, "https://h/i/app.png"), big, FeedError::TooLarge},
      {"one byte short", with(icon_for(png, "https://h/i/app.png"), [](auto& i) { i.size += 1; }), png,
       FeedError::SizeMismatch},
      {"one byte over", with(icon_for(png, "https://h/i/app.png"), [](auto& i) { i.size -= 1; }), png,
       FeedError::SizeMismatch},
      {"size mismatch beats the digest", icon_for(png, "https://h/i/app.png"), png + "x", FeedError::SizeMismatch},
      {"one byte different", icon_for(png, "https://h/i/app.png"), altered, FeedError::IntegrityFailed},
      {"digest not hexadecimal", with(icon_for(svg, "https://h/i/app.svg"), [](auto& i) { i.sha256[0] = 'g'; }), svg,
       FeedError::IntegrityFailed},
      {"digest with a blank", with(icon_for(svg, "https://h/i/app.svg"), [](auto& i) { i.sha256 += " "; }), svg,
       FeedError::IntegrityFailed},
      {"png address, other bytes", icon_for(not_png, "https://h/i/app.png"), not_png, FeedError::InvalidRelease},
      {"png address, svg bytes", icon_for(svg, "https://h/i/app.PNG"), svg, FeedError::InvalidRelease},
      {"png address, seven bytes", icon_for(png.substr(0, 7), "https://h/i/app.png"), png.substr(0, 7),
       FeedError::InvalidRelease},
      {"png signature alone", icon_for(png.substr(0, 8), "https://h/i/app.png"), png.substr(0, 8), std::nullopt},
      {"svg address: no content check", icon_for(not_png, "https://h/i/app.svg"), not_png, std::nullopt},
      {"empty icon of size 0", icon_for("", "https://h/i/app.svg"), "", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(verify_icon_bytes(c.icon, c.bytes), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace tolvane::feed
