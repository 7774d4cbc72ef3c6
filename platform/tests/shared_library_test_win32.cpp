/*
 * Does the load, look-up, move and failure checks with kernel32.dll, which every Windows process
 * can load.
 */
#include <gtest/gtest.h>

#include "platform/shared_library.h"

namespace tolvane::platform {
namespace {

TEST(SharedLibrary, LoadsALibraryAndFindsItsFunctions) {
  Result<SharedLibrary> library = SharedLibrary::open("kernel32.dll");
  ASSERT_TRUE(library) << library.error();
  using TickCount = unsigned long long(__stdcall*)();
  // The cast must repeat __stdcall: in 32-bit builds a wrong calling convention can unbalance the
  // stack.
  const auto tick_count = reinterpret_cast<TickCount>(library->symbol("GetTickCount64"));
  ASSERT_NE(tick_count, nullptr);
  EXPECT_GT(tick_count(), 0u);
  EXPECT_EQ(library->symbol("NoSuchFunctionInKernel32"), nullptr);
  SharedLibrary moved = std::move(*library);
  EXPECT_NE(moved.symbol("GetTickCount64"), nullptr);
  EXPECT_EQ(library->symbol("GetTickCount64"), nullptr) << "the moved-from object holds no library";
}

TEST(SharedLibrary, AMissingLibraryIsAnErrorThatNamesIt) {
  Result<SharedLibrary> library = SharedLibrary::open("tolvane-no-such-library.dll");
  ASSERT_FALSE(library);
  // The message is matched up to the colon and the space, so the reason after them may vary with
  // the system.
  EXPECT_NE(library.error().find("couldn't load tolvane-no-such-library.dll: "), std::string::npos) << library.error();
}

}  // namespace
}  // namespace tolvane::platform
