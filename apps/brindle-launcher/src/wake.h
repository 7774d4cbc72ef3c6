#pragma once
// Waking the UI from any thread: the open window through its repaint request, or, while no window
// exists, the tray-only loop through the wake-up channel; and the run's repaint requests, of
// which only the earliest deadline is kept.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "native/single_instance/channel.h"

namespace tolvane::launcher {

// Something that draws its next frame soon when asked; callable from any thread.
class RepaintTarget {
 public:
  virtual ~RepaintTarget() = default;
  virtual void request_repaint() = 0;
};

// Takes the longest the UI may wait before its logic runs again.
class RepaintScheduler {
 public:
  virtual ~RepaintScheduler() = default;
  virtual void request_repaint(std::chrono::milliseconds delay) = 0;
};

struct WakeUp {};
using WakeSender = native::Sender<WakeUp>;
using WakeReceiver = native::Receiver<WakeUp>;

// The wake-up channel: capacity 1, so that any number of wake-ups leave one.
std::pair<WakeSender, WakeReceiver> make_wake_channel();

// Shared by main, every window, the tray's handlers and the wake-up callbacks of other threads.
struct ContextSlot {
  explicit ContextSlot(WakeSender sender) : wake_sender(std::move(sender)) {}

  const WakeSender wake_sender;
  std::mutex mutex;                               // guards window_context
  std::shared_ptr<RepaintTarget> window_context;  // the open window; empty while none exists
  std::atomic<bool> quit_pending{false};          // a Quit from the tray waits to be taken
};

// Stores the open window's repaint target, or empties the slot.
void set_shared_context(ContextSlot& slot, std::shared_ptr<RepaintTarget> context);

// Asks the open window for a repaint and, in every case, leaves one wake-up in the channel.
void wake_ui(ContextSlot& slot);

// The GUI context of the whole run, outside any window: its repaint requests keep only the
// earliest deadline, so that they cannot pile up while no tray-only loop takes them.
class RunContext final : public RepaintScheduler {
 public:
  using Clock = std::chrono::steady_clock;
  void request_repaint(std::chrono::milliseconds delay) override;
  // The earliest deadline asked for since the last take; none when nothing was asked.
  std::optional<Clock::time_point> take_repaint();

 private:
  std::mutex mutex_;
  std::optional<Clock::time_point> earliest_;
};

}  // namespace tolvane::launcher
