/*
 * Follows the desktop's light or dark preference over the session bus. The constructor opens a
 * connection, subscribes to the portal's change signal, reads the present setting and then starts
 * a thread that pumps the bus; from then on that thread alone uses the connection until the
 * destructor has joined it. Answers reach callers through one atomic integer, so dark() takes no
 * lock. The changed callback runs on the pumping thread, and only when the stored answer differs
 * from the one before.
 */
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/system_theme.h"
#include "session_bus_linux.h"

namespace tolvane::platform {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColourScheme = "color-scheme";
// The first read happens while the window opens: a portal that hangs must not hold it for long.
constexpr std::uint64_t kPortalTimeoutMicroseconds = 250'000;
// Read answers a variant; the portal's first versions put the value in a second one inside it.
constexpr int kMostVariantLevels = 3;

constexpr int kNone = -1;

// The colour scheme at the message's read position, inside however many variants; none for
// another type.
std::optional<bool> read_scheme(sd_bus_message* message) {
  // Each pass enters one variant or reads the number. A Read reply with 1 inside two variants
  // enters on passes 0 and 1 and yields true on pass 2; a fourth variant uses up the loop and
  // gives no answer. The containers are not left again, so the message can't be read further
  // afterwards.
  for (int level = 0; level <= kMostVariantLevels; ++level) {
    char type = 0;
    const char* contents = nullptr;
    if (sd_bus_message_peek_type(message, &type, &contents) <= 0) return std::nullopt;
    if (type == SD_BUS_TYPE_VARIANT) {
      if (sd_bus_message_enter_container(message, SD_BUS_TYPE_VARIANT, contents) < 0) return std::nullopt;
      continue;
    }
    if (type != SD_BUS_TYPE_UINT32) return std::nullopt;
    std::uint32_t scheme = 0;
    if (sd_bus_message_read_basic(message, SD_BUS_TYPE_UINT32, &scheme) < 0) return std::nullopt;
    return dark_from_colour_scheme(scheme);
  }
  return std::nullopt;
}

// Packs the answer for the atomic: true is 1, false is 0, no answer is -1.
int encode(std::optional<bool> dark) { return dark ? static_cast<int>(*dark) : kNone; }

class PortalThemeWatch final : public SystemThemeWatch {
 public:
  explicit PortalThemeWatch(std::function<void()> changed) : changed_(std::move(changed)) {
    Result<SessionBus> bus = open_session_bus(kPortalTimeoutMicroseconds);
    // Without a bus the state stays kNone and no thread runs, so dark() gives no answer for the
    // life of the object.
    if (!bus) return;
    bus_ = std::move(bus).value();
    // Subscribed before the first read, so that no change falls between the two.
    sd_bus_slot* slot = nullptr;
    if (sd_bus_match_signal(bus_.get(), &slot, kPortalName, kPortalPath, kSettingsInterface, "SettingChanged",
                            &PortalThemeWatch::on_setting_changed, this) < 0) {
      bus_.reset();
      return;
    }
    slot_.reset(slot);
    state_ = encode(read_now());
    stop_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Without the descriptor a running thread could not be told to stop, so none is started and
    // the first answer stands.
    if (stop_fd_ < 0) return;
    thread_ = std::thread([this] { pump(); });
  }

  // Must not run from inside the changed callback: the pumping thread would then be joining
  // itself.
  ~PortalThemeWatch() override {
    if (thread_.joinable()) {
      const std::uint64_t one = 1;
      (void)!write(stop_fd_, &one, sizeof one);
      thread_.join();
    }
    if (stop_fd_ >= 0) close(stop_fd_);
    slot_.reset();
    bus_.reset();
  }

  std::optional<bool> dark() const override {
    const int state = state_.load();
    if (state == kNone) return std::nullopt;
    return state == 1;
  }

 private:
  std::optional<bool> read_now() {
    BusError error;
    sd_bus_message* raw = nullptr;
    const int rc = sd_bus_call_method(bus_.get(), kPortalName, kPortalPath, kSettingsInterface, "Read", &error.error,
                                      &raw, "ss", kAppearance, kColourScheme);
    const BusMessage reply(raw);
    if (rc < 0) return std::nullopt;  // no portal, or one that keeps no colour scheme
    return read_scheme(raw);
  }

  static int on_setting_changed(sd_bus_message* message, void* self_pointer, sd_bus_error*) {
    auto* self = static_cast<PortalThemeWatch*>(self_pointer);
    const char* space = nullptr;
    const char* key = nullptr;
    if (sd_bus_message_read(message, "ss", &space, &key) < 0) return 0;
    if (std::strcmp(space, kAppearance) != 0 || std::strcmp(key, kColourScheme) != 0) return 0;
    const int state = encode(read_scheme(message));
    if (self->state_.exchange(state) != state && self->changed_) self->changed_();
    return 0;
  }

  void pump() {
    for (;;) {
      int rc = 0;
      do {
        // Handles everything already queued before polling, because sd-bus may hold messages it
        // has read ahead that the descriptor no longer reports.
        rc = sd_bus_process(bus_.get(), nullptr);
      } while (rc > 0);
      if (rc < 0) return;  // the bus went away: the last answer stays
      const int events = sd_bus_get_events(bus_.get());
      if (events < 0) return;
      pollfd fds[2] = {{sd_bus_get_fd(bus_.get()), static_cast<short>(events), 0}, {stop_fd_, POLLIN, 0}};
      std::uint64_t until = 0;
      int timeout_ms = -1;
      // sd-bus gives an absolute time, while poll wants a span; a recheck after 100 ms serves the
      // deadline without converting it.
      if (sd_bus_get_timeout(bus_.get(), &until) > 0 && until != UINT64_MAX) timeout_ms = 100;
      if (poll(fds, 2, timeout_ms) < 0 && errno != EINTR) return;
      if ((fds[1].revents & POLLIN) != 0) return;
    }
  }

  std::function<void()> changed_;
  SessionBus bus_;
  BusSlot slot_;
  std::atomic<int> state_{kNone};
  int stop_fd_ = -1;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<SystemThemeWatch> watch_system_theme(std::function<void()> changed) {
  return std::make_unique<PortalThemeWatch>(std::move(changed));
}

}  // namespace tolvane::platform
