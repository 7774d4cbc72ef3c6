/*
 * Asks system_reduce_motion() for its answer while a fake settings portal on a private D-Bus
 * session bus plays the desktop. The test asks once before the portal exists, then starts it and
 * sets a new answer before each further query. The portal replies from an atomic field, so the
 * answer can change while the bus peer is serving.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/reduce_motion.h"
#include "testsupport/private_bus_linux.h"

namespace tolvane::platform {
namespace {

// How the fake settings portal answers Read("org.gnome.desktop.interface", "enable-animations").
enum class Answer { Enabled, Disabled, DisabledNested, NotABoolean, NotFound };

// The desktop's settings portal on a private session bus.
class FakeSettingsPortal {
 public:
  explicit FakeSettingsPortal(const std::string& address) : peer_(address) {
    // Static because sd-bus refers to the table for as long as the object is registered, which
    // outlasts this constructor.
    static const sd_bus_vtable kTable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Read", "ss", "v", &FakeSettingsPortal::read, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    // The object is in place before the name is claimed, so whoever finds the name also finds
    // Read. If adding fails, the claim is skipped and ready_ stays false.
    ready_ = peer_.add_object("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", kTable, this) &&
             peer_.claim("org.freedesktop.portal.Desktop");
    peer_.serve();
  }
  bool ready() const { return ready_; }
  void answer(Answer answer) { answer_ = answer; }

 private:
  static int read(sd_bus_message* message, void* self_pointer, sd_bus_error* error) {
    const auto* self = static_cast<FakeSettingsPortal*>(self_pointer);
    const char* space = nullptr;
    const char* key = nullptr;
    if (sd_bus_message_read(message, "ss", &space, &key) < 0) return -EINVAL;
    const bool asked_right =
        std::strcmp(space, "org.gnome.desktop.interface") == 0 && std::strcmp(key, "enable-animations") == 0;
    // A query for another namespace or key gets NotFound, so the two Disabled cases also prove
    // that the right setting was asked for.
    switch (asked_right ? self->answer_.load() : Answer::NotFound) {
      case Answer::Enabled:
        return sd_bus_reply_method_return(message, "v", "b", 1);
      case Answer::Disabled:
        return sd_bus_reply_method_return(message, "v", "b", 0);
      case Answer::DisabledNested:
        // Signature "v" holding "v" holding "b": the reader has to unwrap two variants to reach
        // the boolean.
        return sd_bus_reply_method_return(message, "v", "v", "b", 0);
      case Answer::NotABoolean:
        return sd_bus_reply_method_return(message, "v", "s", "false");
      case Answer::NotFound:
        break;
    }
    // Returns a negative errno, which sd-bus sends to the caller as an error reply.
    return sd_bus_error_set(error, "org.freedesktop.portal.Error.NotFound", "Requested setting not found");
  }

  bool ready_ = false;
  std::atomic<Answer> answer_{Answer::Enabled};
  testsupport::BusPeer peer_;  // last: it stops serving before the members above go
};

TEST(ReduceMotion, FollowsTheDesktopsAnimationSetting) {
  testsupport::PrivateSessionBus bus;
  ASSERT_TRUE(bus.ready()) << "dbus-daemon did not start";
  EXPECT_FALSE(system_reduce_motion()) << "no portal";

  FakeSettingsPortal portal(bus.address());
  ASSERT_TRUE(portal.ready());
  struct Case {
    Answer answer;
    bool reduce;
    const char* what;
  };
  const Case cases[] = {
      {Answer::Enabled, false, "animations on"},
      {Answer::Disabled, true, "animations off"},
      {Answer::DisabledNested, true, "off, in the first portal versions' double variant"},
      {Answer::NotABoolean, false, "not a boolean"},
      {Answer::NotFound, false, "the desktop keeps no such setting"},
  };
  for (const Case& c : cases) {
    portal.answer(c.answer);
    EXPECT_EQ(system_reduce_motion(), c.reduce) << c.what;
  }
}

}  // namespace
}  // namespace tolvane::platform
