#pragma once
// A notification server (org.freedesktop.Notifications) on a private session bus that records what
// it is asked to show (Linux only).

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "testsupport/private_bus_linux.h"

namespace tolvane::testsupport {

// One Notify call's arguments.
struct ReceivedNotification {
  std::string app_name;
  std::uint32_t replaces_id = 0;
  std::string app_icon;
  std::string summary;
  std::string body;
  std::vector<std::string> actions;
  std::map<std::string, std::string> hints;  // text hints only; others appear as "<type>"
  std::int32_t expire_timeout = 0;
};

class FakeNotificationServer {
 public:
  explicit FakeNotificationServer(const std::string& address);
  FakeNotificationServer(const FakeNotificationServer&) = delete;
  FakeNotificationServer& operator=(const FakeNotificationServer&) = delete;

  bool ready() const { return ready_; }
  std::vector<ReceivedNotification> received() const;

 private:
  static int notify(sd_bus_message* message, void* self, sd_bus_error* error);

  bool ready_ = false;
  mutable std::mutex mutex_;
  std::vector<ReceivedNotification> received_;
  std::uint32_t next_id_ = 1;
  BusPeer peer_;  // last: it stops serving before the members above go
};

}  // namespace tolvane::testsupport
