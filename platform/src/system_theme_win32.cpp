/*
 * Follows the light or dark app setting in the current user's registry. The constructor reads it
 * once and starts a thread that loops: open a key, arm a change notification, read the value
 * again, wait. The stored answer is an atomic that dark() reads without a lock, and the changed
 * callback runs on the watching thread when that answer differs from the last. The stop event ends
 * the loop, and the destructor joins the thread before it closes the handles both use.
 */
#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>
#include <type_traits>

#include "platform/system_theme.h"
#include "win32_text.h"

namespace tolvane::platform {

namespace {

constexpr int kNone = -1;
// Watched while the Personalize key does not exist yet: its creation shows below it.
constexpr std::string_view kParentKey = "Software\\Microsoft\\Windows\\CurrentVersion";

int encode(std::optional<bool> dark) { return dark ? static_cast<int>(*dark) : kNone; }

struct KeyClose {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using OwnedKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyClose>;

OwnedKey open_for_notify(std::string_view path) {
  const std::optional<std::wstring> wide = widen(path);
  HKEY key = nullptr;
  if (!wide || RegOpenKeyExW(HKEY_CURRENT_USER, wide->c_str(), 0, KEY_NOTIFY | KEY_READ, &key) != ERROR_SUCCESS) {
    return nullptr;
  }
  return OwnedKey(key);
}

class RegistryThemeWatch final : public SystemThemeWatch {
 public:
  explicit RegistryThemeWatch(std::function<void()> changed)
      : changed_(std::move(changed)), registry_(open_system_registry()) {
    state_ = encode(dark_from_registry(*registry_));
    // Auto-reset, so one wait consumes one change; the stop event is manual-reset and stays set.
    changed_event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    stop_event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (changed_event_ == nullptr || stop_event_ == nullptr) return;
    thread_ = std::thread([this] { watch(); });
  }

  ~RegistryThemeWatch() override {
    if (thread_.joinable()) {
      SetEvent(stop_event_);
      thread_.join();
    }
    if (changed_event_ != nullptr) CloseHandle(changed_event_);
    if (stop_event_ != nullptr) CloseHandle(stop_event_);
  }

  std::optional<bool> dark() const override {
    const int state = state_.load();
    if (state == kNone) return std::nullopt;
    return state == 1;
  }

 private:
  // A notification is armed on the thread that waits for it: the system drops it when the thread
  // that asked ends.
  void watch() {
    // A notification fires once, so each round arms a new one. Opening the key afresh also moves
    // the watch from the parent to the Personalize key once that exists.
    for (;;) {
      OwnedKey key = open_for_notify(kPersonalizeKey);
      const bool whole_tree = key == nullptr;
      if (whole_tree) key = open_for_notify(kParentKey);
      if (key == nullptr) return;
      if (RegNotifyChangeKeyValue(key.get(), whole_tree ? TRUE : FALSE,
                                  REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_CHANGE_NAME, changed_event_,
                                  TRUE) != ERROR_SUCCESS) {
        return;
      }
      // Read after arming, so that a change between the two is not missed.
      update();
      const HANDLE events[2] = {stop_event_, changed_event_};
      // When both events are set the lower index wins, so a stop comes before a change; a failed
      // wait ends the loop too.
      if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
    }
  }

  void update() {
    const int state = encode(dark_from_registry(*registry_));
    // Watching the parent's tree wakes the thread for unrelated keys as well; comparing with the
    // old state keeps those from reaching the callback.
    if (state_.exchange(state) != state && changed_) changed_();
  }

  std::function<void()> changed_;
  std::unique_ptr<Registry> registry_;
  std::atomic<int> state_{kNone};
  HANDLE changed_event_ = nullptr;
  HANDLE stop_event_ = nullptr;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<SystemThemeWatch> watch_system_theme(std::function<void()> changed) {
  return std::make_unique<RegistryThemeWatch>(std::move(changed));
}

}  // namespace tolvane::platform
