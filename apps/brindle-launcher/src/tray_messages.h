#pragma once
// What the tray's handlers tell the UI, and the unbounded many-sender channel that carries it.
// The UI drains it once per frame or turn; a message sent after the receiving end is gone is
// dropped.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tolvane::launcher {

enum class TrayMessageKind : std::uint8_t {
  Toggle = 0,           // a left click on the icon
  Show = 1,             // the menu's show item
  CheckForUpdates = 2,  // the menu's check-for-updates item
  OpenUrl = 3,          // a link item of the menu; `url` says where
  Quit = 4,             // the menu's quit item, after the quit watchdog was armed
};

struct TrayMessage {
  TrayMessageKind kind = TrayMessageKind::Toggle;
  std::string url;  // OpenUrl only

  friend bool operator==(const TrayMessage&, const TrayMessage&) = default;
};

namespace detail {
struct TrayQueue {
  std::mutex mutex;
  std::vector<TrayMessage> messages;
};
}  // namespace detail

// A sending end; copies may be used from any thread.
class TrayMessageSender {
 public:
  // False when the receiving end is gone and the message was dropped.
  bool send(TrayMessage message) const;

 private:
  friend class TrayMessageReceiver;
  explicit TrayMessageSender(std::weak_ptr<detail::TrayQueue> queue) : queue_(std::move(queue)) {}
  std::weak_ptr<detail::TrayQueue> queue_;
};

// The receiving end: it owns the channel.
class TrayMessageReceiver {
 public:
  TrayMessageReceiver() : queue_(std::make_shared<detail::TrayQueue>()) {}

  TrayMessageSender sender() const { return TrayMessageSender(queue_); }
  // Every waiting message, oldest first, without blocking.
  std::vector<TrayMessage> take_all();

 private:
  std::shared_ptr<detail::TrayQueue> queue_;
};

}  // namespace tolvane::launcher
