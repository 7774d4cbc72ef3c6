// librsvg and its stack are loaded by the first SVG picture, not with the program: a process of
// its own, so that no other test has drawn a picture before.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string_view>

#include "model/brand_profile.h"
#include "ui/toolkit/image_decode.h"

namespace tolvane::ui {
namespace {

bool loaded(const char* soname) {
  void* handle = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}

TEST(SvgLoading, TheFirstSvgPictureLoadsTheRenderer) {
  const char* renderer[] = {"librsvg-2.so.2", "libcairo.so.2", "libpango-1.0.so.0", "libxml2.so.2", "libgio-2.0.so.0"};
  for (const char* soname : renderer) EXPECT_FALSE(loaded(soname)) << soname << " is loaded before any picture";
  // A PNG picture draws without it.
  const std::string_view png_signature = "\x89PNG\r\n\x1A\n";
  (void)decode_image({reinterpret_cast<const std::uint8_t*>(png_signature.data()), png_signature.size()}, "a.png", 0,
                     0);
  EXPECT_FALSE(loaded("librsvg-2.so.2"));

  const model::ProfileIcon& logo = model::builtin_profile().launcher_icon;
  const Result<DecodedImage> image =
      decode_image({reinterpret_cast<const std::uint8_t*>(logo.bytes.data()), logo.bytes.size()}, logo.uri, 32, 32);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 32);
  EXPECT_TRUE(loaded("librsvg-2.so.2"));
  EXPECT_TRUE(loaded("libcairo.so.2"));
}

}  // namespace
}  // namespace tolvane::ui
