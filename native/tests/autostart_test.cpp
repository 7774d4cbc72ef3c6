/*
 * Switches autostart on and off against a log-in entry held in memory, with the program's path
 * supplied by a lambda. Failures are set up in either the lookup or the store, to show which
 * prefix set_autostart puts before the underlying text.
 */
#include "native/autostart/autostart.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tolvane::native {
namespace {

// A log-in entry kept in memory, whose changes can be made to fail.
class MemoryLoginItem final : public platform::LoginItemStore {
 public:
  bool present() const override { return program.has_value(); }
  Result<void> write(const std::filesystem::path& path) override {
    // Failing comes before the change, so a refused write keeps the earlier entry.
    if (failure) return make_error(*failure);
    program = path;
    return {};
  }
  Result<void> remove() override {
    if (failure) return make_error(*failure);
    program.reset();
    return {};
  }

  std::optional<std::filesystem::path> program;
  std::optional<std::string> failure;
};

TEST(Autostart, OnWritesThisProgramAndOffRemovesIt) {
  MemoryLoginItem store;
  const ProgramLookup here = [] {
    return Result<std::filesystem::path>(std::filesystem::path("/opt/tolvane/tolvane"));
  };
  EXPECT_FALSE(autostart_enabled(store));
  ASSERT_TRUE(set_autostart(store, true, here));
  EXPECT_TRUE(autostart_enabled(store));
  EXPECT_EQ(store.program, std::filesystem::path("/opt/tolvane/tolvane"));
  ASSERT_TRUE(set_autostart(store, false, here));
  // The entry is already gone by now; switching off twice must still succeed.
  ASSERT_TRUE(set_autostart(store, false, here));
  EXPECT_FALSE(autostart_enabled(store));
}

TEST(Autostart, FailuresCarryTheSystemsText) {
  MemoryLoginItem store;
  const ProgramLookup lost = [] { return Result<std::filesystem::path>(make_error("No such file or directory")); };
  // The store has no failure set, so this error can only come from the lookup.
  Result<void> on = set_autostart(store, true, lost);
  ASSERT_FALSE(on);
  EXPECT_EQ(on.error(), "couldn't find this program (No such file or directory)");

  store.failure = "Access is denied.";
  const ProgramLookup here = [] { return Result<std::filesystem::path>(std::filesystem::path("C:\\t\\tolvane.exe")); };
  on = set_autostart(store, true, here);
  ASSERT_FALSE(on);
  EXPECT_EQ(on.error(), "couldn't change the startup list (Access is denied.)");
  // Nothing was ever stored, yet switching off reports the failure: the removal is attempted even
  // when no entry is present.
  Result<void> off = set_autostart(store, false, here);
  ASSERT_FALSE(off);
  EXPECT_EQ(off.error(), "couldn't change the startup list (Access is denied.)");
}

}  // namespace
}  // namespace tolvane::native
