#pragma once
// A queue between threads with any number of sending ends and one receiving end. Each side sees
// when the other has gone: sends fail once the receiver is dropped, and a receiver whose senders
// are all gone reads as closed once it is empty. A capacity bounds the queue (a full queue refuses
// the send); without one it grows as needed.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tolvane::native {

namespace channel_detail {

template <typename T>
struct State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<T> items;
  std::optional<std::size_t> capacity;
  std::size_t senders = 0;
  bool receiver_alive = true;
  std::function<void()> receiver_gone;  // run once, on the thread that drops the receiver
};

}  // namespace channel_detail

// How a wait on a receiver ended.
enum class ReceiveStatus { Value, TimedOut, Closed };

template <typename T>
struct Received {
  ReceiveStatus status = ReceiveStatus::Closed;
  std::optional<T> value;  // present exactly when status is Value
};

template <typename T>
class Sender {
 public:
  Sender() = default;
  explicit Sender(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) { attach(); }
  Sender(const Sender& other) : state_(other.state_) { attach(); }
  Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
  Sender& operator=(Sender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~Sender() { reset(); }

  // Queues `value`; false (and nothing queued) when the receiver is gone or the queue is full.
  bool send(T value) const {
    if (!state_) return false;
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->receiver_alive) return false;
      if (state_->capacity && state_->items.size() >= *state_->capacity) return false;
      state_->items.push_back(std::move(value));
    }
    state_->changed.notify_all();
    return true;
  }

  // Runs `gone` once the receiving end is dropped, on the thread that drops it (here at once when it
  // is gone already), so that a sender blocked on something else can be woken. Replaces an earlier
  // one.
  void when_receiver_gone(std::function<void()> gone) const {
    if (!state_) return gone();
    {
      std::lock_guard lock(state_->mutex);
      if (state_->receiver_alive) {
        state_->receiver_gone = std::move(gone);
        return;
      }
    }
    gone();
  }

  // True while the receiving end exists.
  bool has_receiver() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->receiver_alive;
  }

  // Drops this sending end; the receiver reads as closed once every end is dropped.
  void reset() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      --state_->senders;
    }
    state_->changed.notify_all();
    state_.reset();
  }

 private:
  void attach() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }

  std::shared_ptr<channel_detail::State<T>> state_;
};

template <typename T>
class Receiver {
 public:
  Receiver() = default;
  explicit Receiver(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      detach();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { detach(); }

  // The oldest queued value without waiting; none when the queue is empty.
  std::optional<T> try_receive() {
    if (!state_) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    return pop_locked();
  }

  // Waits for the next value; Closed once the queue is empty and no sender is left.
  Received<T> receive() { return wait(std::nullopt); }

  // Waits for the next value until `deadline`.
  Received<T> receive_until(std::chrono::steady_clock::time_point deadline) { return wait(deadline); }

  // True while at least one sending end exists.
  bool has_senders() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->senders > 0;
  }

 private:
  std::optional<T> pop_locked() {
    if (state_->items.empty()) return std::nullopt;
    T value = std::move(state_->items.front());
    state_->items.pop_front();
    return value;
  }

  Received<T> wait(std::optional<std::chrono::steady_clock::time_point> deadline) {
    if (!state_) return {ReceiveStatus::Closed, std::nullopt};
    std::unique_lock lock(state_->mutex);
    const auto ready = [&] { return !state_->items.empty() || state_->senders == 0; };
    if (deadline) {
      if (!state_->changed.wait_until(lock, *deadline, ready)) return {ReceiveStatus::TimedOut, std::nullopt};
    } else {
      state_->changed.wait(lock, ready);
    }
    if (std::optional<T> value = pop_locked()) return {ReceiveStatus::Value, std::move(value)};
    return {ReceiveStatus::Closed, std::nullopt};
  }

  void detach() {
    if (!state_) return;
    std::function<void()> gone;
    std::deque<T> dropped;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      dropped.swap(state_->items);
      gone = std::move(state_->receiver_gone);
      state_->receiver_gone = nullptr;
    }
    // Outside the lock: it may send, or take locks of its own.
    if (gone) gone();
  }

  std::shared_ptr<channel_detail::State<T>> state_;
};

// A new channel; `capacity` none means unbounded.
template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::optional<std::size_t> capacity = std::nullopt) {
  auto state = std::make_shared<channel_detail::State<T>>();
  state->capacity = capacity;
  return {Sender<T>(state), Receiver<T>(state)};
}

// A receiving end that never yields anything: its channel has no sender left.
template <typename T>
Receiver<T> closed_receiver() {
  return make_channel<T>().second;
}

}  // namespace tolvane::native
