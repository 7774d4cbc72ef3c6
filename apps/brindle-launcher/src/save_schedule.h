#pragma once
// When the window wakes to save: a save falls due an interval after the first moment something
// waited to be saved, and no save is due while nothing waits, so an idle window with nothing to
// save sleeps until something else wakes it.

#include <chrono>
#include <optional>

namespace tolvane::launcher {

class SaveSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  // After a frame: `unsaved` says whether a save would write anything now; a save that already
  // waits keeps its time.
  void after_frame(Clock::time_point now, bool unsaved, std::chrono::seconds interval) {
    if (!unsaved) {
      due_.reset();
    } else if (!due_) {
      due_ = now + interval;
    }
  }
  // After a save: what it left unsaved (a failed write) is saved again an interval from now.
  void after_save(Clock::time_point now, bool unsaved, std::chrono::seconds interval) {
    due_.reset();
    after_frame(now, unsaved, interval);
  }

  // When the next save falls due; none while nothing waits to be saved.
  std::optional<Clock::time_point> due() const { return due_; }
  bool due_by(Clock::time_point now) const { return due_ && now >= *due_; }

 private:
  std::optional<Clock::time_point> due_;
};

}  // namespace tolvane::launcher
