/*
 * Opens the C maths library through SharedLibrary, calls a function found in it, and checks the
 * two failure answers: a null symbol and an error text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/shared_library.h"

namespace tolvane::platform {
namespace {

TEST(SharedLibrary, LoadsALibraryAndFindsItsFunctions) {
  Result<SharedLibrary> library = SharedLibrary::open("libm.so.6");
  ASSERT_TRUE(library) << library.error();
  using Cos = double (*)(double);
  // The cast must match the real signature of cos, since nothing checks it at the call.
  const auto cosine = reinterpret_cast<Cos>(library->symbol("cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(library->symbol("no_such_function_in_libm"), nullptr);
  SharedLibrary moved = std::move(*library);
  // Looking the symbol up through the new owner shows that the move kept the library usable.
  EXPECT_NE(moved.symbol("cos"), nullptr);
  EXPECT_EQ(library->symbol("cos"), nullptr) << "the moved-from object holds no library";
}

TEST(SharedLibrary, AMissingLibraryIsAnErrorThatNamesIt) {
  Result<SharedLibrary> library = SharedLibrary::open("libtolvane-no-such-library.so.1");
  ASSERT_FALSE(library);
  EXPECT_NE(library.error().find("couldn't load libtolvane-no-such-library.so.1: "), std::string::npos)
      << library.error();
}

}  // namespace
}  // namespace tolvane::platform
