/*
 * Runs the theme watch against a fake settings portal on a private session bus. A test starts the
 * bus, then the portal, then the watch, whose first answer has to come from the portal's Read.
 * After that, set_setting calls the portal's Set, which emits SettingChanged; the watch's callback
 * raises a count, and the test waits for that count before it compares dark().
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/system_theme.h"
#include "testsupport/private_bus_linux.h"
#include "testsupport/wait.h"

namespace tolvane::platform {
namespace {

constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Settings";

// The desktop's settings portal on a private session bus. Its test-only method Set changes a
// setting and announces it with SettingChanged, from the portal's own connection as the real one.
class FakeSettingsPortal {
 public:
  explicit FakeSettingsPortal(const std::string& address, bool nested = false) : nested_(nested), peer_(address) {
    static const sd_bus_vtable kTable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Read", "ss", "v", &FakeSettingsPortal::read, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Set", "ssu", "", &FakeSettingsPortal::set, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_SIGNAL("SettingChanged", "ssv", 0),
        SD_BUS_VTABLE_END,
    };
    // Claiming the name comes last, so the object is already there for anyone who sees the portal
    // on the bus.
    ready_ = peer_.add_object(kPath, kInterface, kTable, this) && peer_.claim("org.freedesktop.portal.Desktop");
    peer_.serve();
  }
  bool ready() const { return ready_; }

 private:
  static int read(sd_bus_message* message, void* self_pointer, sd_bus_error* error) {
    const auto* self = static_cast<FakeSettingsPortal*>(self_pointer);
    const char* space = nullptr;
    const char* key = nullptr;
    if (sd_bus_message_read(message, "ss", &space, &key) < 0) return -EINVAL;
    if (std::strcmp(space, "org.freedesktop.appearance") == 0 && std::strcmp(key, "color-scheme") == 0) {
      const std::uint32_t scheme = self->scheme_.load();
      // The nested reply puts a second variant round the number: a "v" that holds a "v" that holds
      // the "u".
      if (self->nested_) return sd_bus_reply_method_return(message, "v", "v", "u", scheme);
      return sd_bus_reply_method_return(message, "v", "u", scheme);
    }
    return sd_bus_error_set(error, "org.freedesktop.portal.Error.NotFound", "Requested setting not found");
  }
  static int set(sd_bus_message* message, void* self_pointer, sd_bus_error*) {
    auto* self = static_cast<FakeSettingsPortal*>(self_pointer);
    const char* space = nullptr;
    const char* key = nullptr;
    std::uint32_t value = 0;
    if (sd_bus_message_read(message, "ssu", &space, &key, &value) < 0) return -EINVAL;
    // Only the appearance colour scheme is stored, but the signal below goes out for any setting,
    // which lets a test announce one that the watch must ignore.
    if (std::strcmp(key, "color-scheme") == 0 && std::strcmp(space, "org.freedesktop.appearance") == 0) {
      self->scheme_ = value;
    }
    // The signal is sent before the reply, so it is already under way when set_setting returns.
    // The watch may still handle it later, which is why the tests wait.
    sd_bus_emit_signal(sd_bus_message_get_bus(message), kPath, kInterface, "SettingChanged", "ssv", space, key, "u",
                       value);
    return sd_bus_reply_method_return(message, "");
  }

  bool ready_ = false;
  bool nested_ = false;
  // The portal starts at 1, so a watch reads dark before any Set.
  std::atomic<std::uint32_t> scheme_{1};
  testsupport::BusPeer peer_;  // last: it stops serving before the members above go
};

// Changes a setting through the portal's Set, from a connection of the test's own.
void set_setting(const std::string& address, const char* space, const char* key, std::uint32_t value) {
  sd_bus* bus = testsupport::connect_to_bus(address);
  // A failed assertion leaves this helper only; the calling test goes on to its next wait.
  ASSERT_NE(bus, nullptr);
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const int rc = sd_bus_call_method(bus, "org.freedesktop.portal.Desktop", kPath, kInterface, "Set", &error, nullptr,
                                    "ssu", space, key, value);
  sd_bus_error_free(&error);
  sd_bus_flush_close_unref(bus);
  // Checked last, because a failed ASSERT_GE returns at once and would skip the freeing and
  // closing above.
  ASSERT_GE(rc, 0);
}

TEST(SystemThemeWatch, WithoutAPortalThereIsNoAnswer) {
  // The private bus keeps a portal in the user's own session from answering in place of none.
  testsupport::PrivateSessionBus bus;
  ASSERT_TRUE(bus.ready()) << "dbus-daemon did not start";
  EXPECT_EQ(watch_system_theme({})->dark(), std::nullopt);
}

TEST(SystemThemeWatch, FollowsThePortalsColourSchemeWhileItRuns) {
  testsupport::PrivateSessionBus bus;
  ASSERT_TRUE(bus.ready()) << "dbus-daemon did not start";
  FakeSettingsPortal portal(bus.address());
  ASSERT_TRUE(portal.ready());
  // Declared before the watch, so that it outlives the callback that refers to it.
  std::atomic<int> changes{0};
  const std::unique_ptr<SystemThemeWatch> watch = watch_system_theme([&] { ++changes; });
  EXPECT_EQ(watch->dark(), std::optional<bool>(true));

  set_setting(bus.address(), "org.freedesktop.appearance", "color-scheme", 2);
  ASSERT_TRUE(testsupport::wait_until([&] { return changes == 1; })) << "no change seen";
  EXPECT_EQ(watch->dark(), std::optional<bool>(false));

  // Another setting changes nothing; then "no preference".
  set_setting(bus.address(), "org.gnome.desktop.interface", "color-scheme", 1);
  // There is no wait between the two calls. Had the foreign 1 been counted, the count would reach
  // 2 with dark() true, or pass on to 3 before the wait saw 2; either way the checks below would
  // fail.
  set_setting(bus.address(), "org.freedesktop.appearance", "color-scheme", 0);
  ASSERT_TRUE(testsupport::wait_until([&] { return changes == 2; }));
  EXPECT_EQ(watch->dark(), std::nullopt);
  set_setting(bus.address(), "org.freedesktop.appearance", "color-scheme", 1);
  ASSERT_TRUE(testsupport::wait_until([&] { return changes == 3; }));
  EXPECT_EQ(watch->dark(), std::optional<bool>(true));
}

TEST(SystemThemeWatch, ReadsTheFirstPortalVersionsDoubleVariant) {
  testsupport::PrivateSessionBus bus;
  ASSERT_TRUE(bus.ready()) << "dbus-daemon did not start";
  FakeSettingsPortal portal(bus.address(), true);
  ASSERT_TRUE(portal.ready());
  // The scheme is 1 inside two variants, so a reader that unwraps only one doesn't reach the
  // number.
  EXPECT_EQ(watch_system_theme({})->dark(), std::optional<bool>(true));
}

}  // namespace
}  // namespace tolvane::platform
