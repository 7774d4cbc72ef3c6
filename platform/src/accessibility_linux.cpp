// The window's accessibility tree on AT-SPI: the org.a11y.atspi interfaces served straight over
// sd-bus on a connection of the bridge's own to the accessibility bus, embedded in the desktop's
// registry. One thread owns the connection; the frame loop hands it trees and takes requests.
//
// This file is the bus plumbing: start-up, the serving thread, publishing and events, and the
// dispatch of method calls and property reads to the handler of each interface
// (accessibility_<interface>_linux.cpp); AT-SPI's numbers and names are
// accessibility_objects_linux.cpp's.

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "accessibility_changes.h"
#include "accessibility_linux.h"
#include "platform/accessibility.h"
#include "platform/log.h"
#include "platform/thread.h"
#include "session_bus_linux.h"

namespace tolvane::platform {

namespace {

// Connects to the accessibility bus, answers clients from the last tree taken and raises events
// for what differs between two trees. publish() leaves a tree in pending_ and wakes the serving
// thread, which takes it, compares it with tree_ and emits the changes. A client's action goes the
// other way: request() queues it and the frame loop collects it with take_requests(). mutex_
// guards pending_, has_pending_ and requests_; while the serving thread runs, tree_, index_,
// application_ and the connection are its alone and need no lock.
constexpr std::string_view kLogTarget = "tolvane::platform::accessibility";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kObjectEvents = "org.a11y.atspi.Event.Object";
constexpr const char* kWindowEvents = "org.a11y.atspi.Event.Window";
constexpr const char* kFocusEvents = "org.a11y.atspi.Event.Focus";
// Five seconds. It limits the blocking calls made while the bridge opens, and the embedding
// request, which asks for the connection's default timeout.
constexpr std::uint64_t kCallTimeoutMicroseconds = 5'000'000;
// How long a client's question waits for the first tree when the window has published none yet:
// about a frame's time, for the frame that the client's arrival woke.
constexpr std::chrono::milliseconds kFirstTreeWait{200};

// Where the system has no accessibility bus: nothing listens, ever.
class SilentBridge final : public AccessibilityBridge {
 public:
  bool active() const override { return false; }
  void publish(AccessibleTree) override {}
  std::vector<AccessibleRequest> take_requests() override { return {}; }
};

// AtspiObjects is a private base: the interface handlers see the bridge through it, and only the
// bridge's own members can pass it to them. The bus callbacks and the thread hold `this`, so the
// object must stay where it is.
class LinuxAccessibilityBridge final : public AccessibilityBridge, AtspiObjects {
 public:
  // Takes over `wake_fd`, which the destructor closes. `wake` is called on the serving thread,
  // from request() and handle(), so it must be fit to run there.
  LinuxAccessibilityBridge(SessionBus bus, int wake_fd, std::string app_name, std::function<void()> wake)
      : bus_(std::move(bus)), wake_fd_(wake_fd), wake_(std::move(wake)) {
    application_.name = std::move(app_name);
  }
  ~LinuxAccessibilityBridge() override;
  LinuxAccessibilityBridge(const LinuxAccessibilityBridge&) = delete;
  LinuxAccessibilityBridge& operator=(const LinuxAccessibilityBridge&) = delete;

  Result<void> start();

  // Relaxed is enough: the flag guards no data, as trees and requests pass under mutex_.
  bool active() const override { return active_.load(std::memory_order_relaxed); }
  void publish(AccessibleTree tree) override;
  std::vector<AccessibleRequest> take_requests() override;
  void request(AccessibleAction action, std::uint64_t node, std::string text = {}) override;

 private:
  void serve();
  void take_published_tree();
  // Before any tree: waits a little for the one the frame loop is drawing.
  void wait_for_first_tree();
  void emit_changes(const AccessibleTree& before, const AccessibleTreeIndex& old_index,
                    const AccessibleChanges& changes);

  // Events, on the object of `id` (0: the application's root).
  void emit(std::uint64_t id, const char* interface, const char* member, const char* detail, std::int32_t detail1,
            std::int32_t detail2, char variant_type, const void* variant_value);
  void emit_child(std::uint64_t parent, const char* detail, std::int32_t index, std::uint64_t child);
  void emit_state(std::uint64_t id, const char* state, bool on);
  void emit_announcements(const AccessibleChanges& changes);

  static int on_embedded(sd_bus_message* reply, void* self, sd_bus_error*);
  static int on_message(sd_bus_message* message, void* self, sd_bus_error* error);
  int handle(sd_bus_message* message, sd_bus_error* error);
  int handle_node(sd_bus_message* message, const AccessibleNode& node, const char* interface, const char* member,
                  sd_bus_error* error);
  int handle_properties(sd_bus_message* message, std::uint64_t id, const char* member, sd_bus_error* error);
  // Appends one property as a variant; 0 where the object has no such property.
  int append_property(sd_bus_message* reply, std::uint64_t id, std::string_view interface, std::string_view name);

  // Used by the thread that calls start() until the serving thread exists, then by that thread,
  // and released only after it has been joined.
  SessionBus bus_;
  // An eventfd that gets the serving thread out of poll() when a tree is published or the bridge
  // ends.
  int wake_fd_ = -1;
  std::function<void()> wake_;

  // Shared with the frame loop.
  std::mutex mutex_;
  // Only the newest tree is kept; one that was not taken in time is overwritten, and the
  // comparison then spans both steps.
  AccessibleTree pending_;
  bool has_pending_ = false;
  std::condition_variable published_;  // a tree is pending
  std::vector<AccessibleRequest> requests_;
  // Set by the first client's call and not cleared afterwards.
  std::atomic<bool> active_{false};
  // Atomic because serve() reads it without the lock.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The order matters: wake the thread wherever it sleeps, join it, and only then release the
// connection and the descriptor, both of which it uses until its last step.
LinuxAccessibilityBridge::~LinuxAccessibilityBridge() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that the change can't fall between the check and the sleep in
    // wait_for_first_tree(), where the notification would be missed.
    stop_ = true;
  }
  published_.notify_all();
  eventfd_write(wake_fd_, 1);
  // There is no thread to join when start() failed before creating it.
  if (thread_.joinable()) thread_.join();
  bus_.reset();
  close(wake_fd_);
}

// Registers the handlers, asks the registry to embed the window and starts the serving thread. On
// an error no thread is running, and the bridge can simply be destroyed.
Result<void> LinuxAccessibilityBridge::start() {
  sd_bus* bus = bus_.get();
  const char* unique = nullptr;
  int rc = sd_bus_get_unique_name(bus, &unique);
  if (rc < 0) return make_error(std::string("the accessibility bus gave no name (") + std::strerror(-rc) + ")");
  unique_name_ = unique;
  // A fallback gets the calls for every path below the prefix, so controls can come and go without
  // being registered one by one; handle() finds the control from the path.
  rc = sd_bus_add_fallback(bus, nullptr, kPathPrefix, &LinuxAccessibilityBridge::on_message, this);
  // Clients first ask for a copy of every object at once; an empty one sends them to ask object by
  // object, which keeps the bridge's work to what a client reads.
  static const sd_bus_message_handler_t on_cache = [](sd_bus_message* message, void*, sd_bus_error*) {
    std::uint8_t type = 0;
    if (sd_bus_message_get_type(message, &type) < 0 || type != SD_BUS_MESSAGE_METHOD_CALL ||
        !sd_bus_message_is_method_call(message, "org.a11y.atspi.Cache", "GetItems")) {
      return 0;
    }
    // The signature describes the full cache entry, but the count 0 says that none follow. 1 tells
    // sd-bus that the call is answered.
    return sd_bus_reply_method_return(message, "a((so)(so)(so)iiassusau)", 0) < 0 ? -EIO : 1;
  };
  if (rc >= 0) rc = sd_bus_add_object(bus, nullptr, "/org/a11y/atspi/cache", on_cache, this);
  if (rc < 0) return make_error(std::string("couldn't serve the accessible objects (") + std::strerror(-rc) + ")");
  // Asked without blocking: the serving thread answers whatever the registry asks meanwhile.
  sd_bus_message* raw = nullptr;
  rc = sd_bus_message_new_method_call(bus, &raw, kRegistryName, kRootPath, "org.a11y.atspi.Socket", "Embed");
  const BusMessage call(raw);
  // The reference handed over is this connection's own name and the root path: where the registry
  // finds the application.
  if (rc >= 0) rc = sd_bus_message_append(raw, "(so)", unique_name_.c_str(), kRootPath);
  // The answer arrives in on_embedded(), on the serving thread. Without a slot of its own the
  // callback lives as long as the connection, which the destructor releases before `this` goes.
  if (rc >= 0) rc = sd_bus_call_async(bus, nullptr, raw, &LinuxAccessibilityBridge::on_embedded, this, 0);
  if (rc < 0)
    return make_error(std::string("couldn't ask the registry to embed the window (") + std::strerror(-rc) + ")");
  // Started last, since a bus connection must not be used from two threads at once and everything
  // above runs on the caller's.
  thread_ = std::thread([this] { run_guarded([this] { serve(); }, kLogTarget); });
  return {};
}

// Called from within sd_bus_process() on the serving thread, so application_ is written without a
// lock. A refusal is only logged: the names stay empty and the objects are still served.
int LinuxAccessibilityBridge::on_embedded(sd_bus_message* reply, void* self_pointer, sd_bus_error*) {
  auto* self = static_cast<LinuxAccessibilityBridge*>(self_pointer);
  if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
    log(LogLevel::Warn, kLogTarget, "the accessibility registry refused the window: " + bus_error_text(*error, -EIO));
    return 0;
  }
  const char* name = nullptr;
  const char* path = nullptr;
  if (sd_bus_message_read(reply, "(so)", &name, &path) >= 0) {
    // Copied, because the strings read belong to the message and end with it.
    self->application_.registry_name = name;
    self->application_.desktop_path = path;
  }
  return 0;
}

void LinuxAccessibilityBridge::publish(AccessibleTree tree) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(tree);
    has_pending_ = true;
  }
  // Both signals are needed: the thread may be waiting on the condition in wait_for_first_tree()
  // or sleeping in poll(), and each wakes only one of the two.
  published_.notify_all();
  eventfd_write(wake_fd_, 1);
}

std::vector<AccessibleRequest> LinuxAccessibilityBridge::take_requests() {
  std::lock_guard lock(mutex_);
  std::vector<AccessibleRequest> taken;
  // The swap empties the queue under the lock, so a request is delivered once, in the order it was
  // made.
  taken.swap(requests_);
  return taken;
}

void LinuxAccessibilityBridge::request(AccessibleAction action, std::uint64_t node, std::string text) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back({action, node, std::move(text)});
  }
  // Called after the lock is released, so the callback may itself call take_requests() without a
  // deadlock.
  if (wake_) wake_();
}

// Each round handles the messages that have arrived, then a published tree, sends what is queued
// and sleeps until the bus, a publish or a bus timeout needs it. A failing connection ends the
// thread.
void LinuxAccessibilityBridge::serve() {
  sd_bus* bus = bus_.get();
  while (!stop_) {
    int rc = 0;
    // sd_bus_process() does one piece of work per call and returns a positive number while there
    // may be more; sleeping before it returns 0 could leave a message that was already read
    // unanswered.
    while ((rc = sd_bus_process(bus, nullptr)) > 0) {
    }
    if (rc < 0) {
      log(LogLevel::Warn, kLogTarget, std::string("the accessibility bus is gone (") + std::strerror(-rc) + ")");
      return;
    }
    take_published_tree();
    // Pushes out the events just queued, so that they don't wait for the next wake-up.
    sd_bus_flush(bus);
    pollfd fds[2] = {};
    fds[0].fd = sd_bus_get_fd(bus);
    fds[0].events = static_cast<short>(sd_bus_get_events(bus));
    fds[1].fd = wake_fd_;
    fds[1].events = POLLIN;
    // UINT64_MAX stands for no deadline, in case sd-bus sets none.
    std::uint64_t due = UINT64_MAX;
    sd_bus_get_timeout(bus, &due);
    poll(fds, 2, poll_timeout_ms(due));
    if ((fds[1].revents & POLLIN) != 0) {
      eventfd_t count = 0;
      // Reading resets the counter, so three publishes cause one wake-up. A publish after the tree
      // was taken leaves the descriptor readable, and the next poll() returns at once.
      eventfd_read(wake_fd_, &count);
    }
  }
}

// Runs on the serving thread, from the loop and also in the middle of a call from handle(). It may
// replace tree_, so pointers to nodes obtained before it must not be used after it.
void LinuxAccessibilityBridge::take_published_tree() {
  AccessibleTree next;
  {
    std::lock_guard lock(mutex_);
    if (!has_pending_) return;
    // Moved out under the lock and compared outside it, so the frame loop is not held up by the
    // comparison or the events.
    next = std::move(pending_);
    has_pending_ = false;
  }
  // Before any client, the tree is only kept (the window publishes the one it rests on): no one
  // is there to tell what changed.
  if (!active_) {
    // The index always has to be rebuilt together with the tree, since it holds positions in
    // tree_.nodes.
    tree_ = std::move(next);
    index_ = AccessibleTreeIndex(tree_);
    return;
  }
  const AccessibleChanges changes = diff_accessible_trees(tree_, next);
  // An equal tree is dropped, and tree_ with its index stays as it is.
  if (changes.empty()) return;
  // The old tree and index are set aside first: emit_changes() reads the past from them and the
  // present from tree_ and index_. The old index fits the moved tree because it holds positions.
  AccessibleTree before = std::move(tree_);
  AccessibleTreeIndex old_index = std::move(index_);
  tree_ = std::move(next);
  index_ = AccessibleTreeIndex(tree_);
  emit_changes(before, old_index, changes);
}

void LinuxAccessibilityBridge::wait_for_first_tree() {
  {
    std::unique_lock lock(mutex_);
    // Waits at most 200 ms, for a tree or for the end of the bridge; the predicate also covers
    // wake-ups without a cause. When time runs out, the call is answered without a tree.
    published_.wait_for(lock, kFirstTreeWait, [this] { return has_pending_ || stop_.load(); });
  }
  // The lock has to be gone by now, as take_published_tree() locks the same mutex.
  take_published_tree();
}

// ---- events ----

void LinuxAccessibilityBridge::emit(std::uint64_t id, const char* interface, const char* member, const char* detail,
                                    std::int32_t detail1, std::int32_t detail2, char variant_type,
                                    const void* variant_value) {
  sd_bus_message* raw = nullptr;
  const std::string path = id == 0 ? std::string(kRootPath) : node_path(id);
  int rc = sd_bus_message_new_signal(bus_.get(), &raw, path.c_str(), interface, member);
  const BusMessage signal(raw);
  if (rc >= 0) rc = sd_bus_message_append(raw, "sii", detail, detail1, detail2);
  if (rc >= 0) {
    // The type tells how to read the pointer: 's' is the C string itself, 'd' and 'u' point to a
    // number, 'r' points to a node id that is sent as a reference. Any other type sends the
    // integer 0 and does not read the pointer, so it may be null.
    switch (variant_type) {
      case 's':
        rc = sd_bus_message_append(raw, "v", "s", static_cast<const char*>(variant_value));
        break;
      case 'd':
        rc = sd_bus_message_append(raw, "v", "d", *static_cast<const double*>(variant_value));
        break;
      case 'u':
        rc = sd_bus_message_append(raw, "v", "u", *static_cast<const std::uint32_t*>(variant_value));
        break;
      case 'r': {
        const std::uint64_t child = *static_cast<const std::uint64_t*>(variant_value);
        rc = sd_bus_message_open_container(raw, 'v', "(so)");
        if (rc >= 0) rc = append_reference(raw, child);
        if (rc >= 0) rc = sd_bus_message_close_container(raw);
        break;
      }
      default:
        rc = sd_bus_message_append(raw, "v", "i", 0);
        break;
    }
  }
  // The empty dictionary completes the arguments of an AT-SPI event: string, two integers,
  // variant, properties.
  if (rc >= 0) rc = sd_bus_message_append(raw, "a{sv}", 0);
  if (rc >= 0) rc = sd_bus_send(bus_.get(), raw, nullptr);
  // A lost event is logged and otherwise ignored; the tree stays correct for a client that asks.
  if (rc < 0) log(LogLevel::Debug, kLogTarget, std::string("couldn't send an event (") + std::strerror(-rc) + ")");
}

void LinuxAccessibilityBridge::emit_child(std::uint64_t parent, const char* detail, std::int32_t index,
                                          std::uint64_t child) {
  // emit() reads the child's id before it returns, so the address of the parameter is good enough.
  emit(parent, kObjectEvents, "ChildrenChanged", detail, index, 0, 'r', &child);
}

void LinuxAccessibilityBridge::emit_state(std::uint64_t id, const char* state, bool on) {
  // The state's name goes out as the detail, with 1 for set and 0 for cleared.
  emit(id, kObjectEvents, "StateChanged", state, on ? 1 : 0, 0, 'i', nullptr);
}

void LinuxAccessibilityBridge::emit_announcements(const AccessibleChanges& changes) {
  // An alert is read out when it appears and when its text changes: as an announcement (politeness
  // 1 polite, 2 assertive, as AT-SPI's live settings number them) and, for screen readers that
  // present notifications when they show, as its showing state set.
  std::vector<std::uint64_t> said = changes.added;
  for (const AccessibleNodeChange& change : changes.changed) {
    // A change of urgency alone also counts, because compare_node() reports it as a change of
    // role.
    if (change.name || change.role) said.push_back(change.id);
  }
  for (const std::uint64_t id : said) {
    const AccessibleNode* alert = node(id);
    // An alert without text stays silent until it gets a name, which then arrives here as a name
    // change.
    if (alert == nullptr || alert->role != AccessibleRole::Alert || alert->name.empty()) continue;
    emit_state(id, "showing", true);
    emit(id, kObjectEvents, "Announcement", "", alert->assertive ? 2 : 1, 0, 's', alert->name.c_str());
  }
}

void LinuxAccessibilityBridge::emit_changes(const AccessibleTree& before, const AccessibleTreeIndex& old_index,
                                            const AccessibleChanges& changes) {
  // The window itself hangs under the application's root.
  const std::uint64_t old_window = before.nodes.empty() ? 0 : before.nodes.front().id;
  const std::uint64_t new_window = tree_.nodes.empty() ? 0 : tree_.nodes.front().id;
  // The root is not a node, so the comparison of child lists does not cover it; a changed window
  // id is reported on it here. 0 stands for no window, and that half is left out.
  if (old_window != new_window) {
    if (old_window != 0) emit_child(0, "remove", 0, old_window);
    if (new_window != 0) emit_child(0, "add", 0, new_window);
  }
  // A client holding a control that went (a menu entry that came to mean something else is another
  // control) learns that it is gone; it answers nothing from now on.
  for (const std::uint64_t gone : changes.removed) emit_state(gone, "defunct", true);
  // A removal gives the place in the old list, an addition the place in the new one. From {5, 6,
  // 7} to {5, 7, 8} the events are "remove" 1 for control 6 and "add" 2 for control 8. A new
  // subtree raises one "add", for its topmost control.
  for (const std::uint64_t parent : changes.children_changed) {
    const std::vector<std::uint64_t>& old_children = old_index.children(parent);
    const std::vector<std::uint64_t>& new_children = index_.children(parent);
    for (std::size_t i = 0; i < old_children.size(); ++i) {
      if (std::find(new_children.begin(), new_children.end(), old_children[i]) == new_children.end()) {
        emit_child(parent, "remove", static_cast<std::int32_t>(i), old_children[i]);
      }
    }
    for (std::size_t i = 0; i < new_children.size(); ++i) {
      if (std::find(old_children.begin(), old_children.end(), new_children[i]) == old_children.end()) {
        emit_child(parent, "add", static_cast<std::int32_t>(i), new_children[i]);
      }
    }
  }
  for (const AccessibleNodeChange& change : changes.changed) {
    const AccessibleNode* now = node(change.id);
    if (now == nullptr) continue;
    if (change.name) emit(change.id, kObjectEvents, "PropertyChange", "accessible-name", 0, 0, 's', now->name.c_str());
    if (change.description) {
      emit(change.id, kObjectEvents, "PropertyChange", "accessible-description", 0, 0, 's', now->description.c_str());
    }
    if (change.role) {
      const std::uint32_t code = role_code(now->role).code;
      emit(change.id, kObjectEvents, "PropertyChange", "accessible-role", 0, 0, 'u', &code);
    }
    // Progress that went away is negative and is not sent as a value.
    if (change.progress && now->progress >= 0) {
      emit(change.id, kObjectEvents, "PropertyChange", "accessible-value", 0, 0, 'd', &now->progress);
    }
    // The edit is not narrowed down: the old text is reported as deleted and the new one as
    // inserted, both from 0. "ab" becoming "abc" gives a deletion of 2 characters and an insertion
    // of 3; an empty side raises no event.
    if (change.value && now->role == AccessibleRole::TextField) {
      const std::size_t old_at = old_index.find(change.id);
      const std::string& old_text = old_at == AccessibleTreeIndex::npos ? std::string() : before.nodes[old_at].value;
      if (!old_text.empty()) {
        emit(change.id, kObjectEvents, "TextChanged", "delete", 0, character_count(old_text), 's', old_text.c_str());
      }
      if (!now->value.empty()) {
        emit(change.id, kObjectEvents, "TextChanged", "insert", 0, character_count(now->value), 's',
             now->value.c_str());
      }
    }
    if (change.states) {
      // node_states() works on a whole node, so the old states are put into a copy of the new one.
      // Only differences in the states remain; a changed role does not mix in.
      AccessibleNode old_node = *now;
      old_node.states = change.states_before;
      const std::vector<StateBit> was = node_states(old_node, before.window_focused);
      const std::vector<StateBit> is = node_states(*now, tree_.window_focused);
      auto holds = [](const std::vector<StateBit>& bits, AtspiState state) {
        return std::any_of(bits.begin(), bits.end(), [&](const StateBit& bit) { return bit.state == state; });
      };
      // First the states that were lost, then the ones gained; a state in both lists raises
      // nothing.
      for (const StateBit& bit : was) {
        // Focus is announced below, once, from the tree's focused node.
        if (bit.state != kFocused && !holds(is, bit.state)) emit_state(change.id, bit.name, false);
      }
      for (const StateBit& bit : is) {
        if (bit.state != kFocused && !holds(was, bit.state)) emit_state(change.id, bit.name, true);
      }
    }
  }
  if (changes.window_focus_changed && new_window != 0) {
    emit_state(new_window, "active", tree_.window_focused);
    emit(new_window, kWindowEvents, tree_.window_focused ? "Activate" : "Deactivate", "", 0, 0, 's', "");
  }
  if (changes.focus_changed) {
    // A control that lost focus because it is gone gets no event here; "defunct" has already told
    // its clients.
    if (before.focused != 0 && node(before.focused) != nullptr) emit_state(before.focused, "focused", false);
    if (tree_.focused != 0 && node(tree_.focused) != nullptr) {
      emit_state(tree_.focused, "focused", true);
      emit(tree_.focused, kFocusEvents, "Focus", "", 0, 0, 'i', nullptr);
    }
  }
  // Last, so that clients have heard of a new alert's object before its text is announced.
  emit_announcements(changes);
}

// ---- method calls ----

int LinuxAccessibilityBridge::on_message(sd_bus_message* message, void* self, sd_bus_error* error) {
  return static_cast<LinuxAccessibilityBridge*>(self)->handle(message, error);
}

// The entry for calls below the path prefix. By sd-bus's convention 0 leaves the message to
// others, a positive value means answered, and a negative one or a filled `error` becomes an error
// reply.
int LinuxAccessibilityBridge::handle(sd_bus_message* message, sd_bus_error* error) {
  std::uint8_t type = 0;
  if (sd_bus_message_get_type(message, &type) < 0 || type != SD_BUS_MESSAGE_METHOD_CALL) return 0;
  std::uint64_t id = 0;
  if (!parse_path(sd_bus_message_get_path(message), id)) return 0;
  // Anyone but the registry asking means an assistive technology is there; the frame loop starts
  // publishing trees from then on.
  const char* sender = sd_bus_message_get_sender(message);
  // The registry numbering the application (Set Application.Id) may come before its answer to the
  // embedding, and so before its name is known.
  const bool numbering = sd_bus_message_is_method_call(message, kProperties, "Set") > 0;
  // Runs for the first client only. The wake asks the frame loop for a frame, whose tree
  // wait_for_first_tree() may wait for further down.
  if (!active_ && !numbering && sender != nullptr && application_.registry_name != sender) {
    active_ = true;
    if (wake_) wake_();
  }
  // A client may ask before the first tree has come: give it the latest one.
  take_published_tree();
  if (active_ && tree_.nodes.empty()) wait_for_first_tree();
  const char* interface = sd_bus_message_get_interface(message);
  const char* member = sd_bus_message_get_member(message);
  if (interface == nullptr || member == nullptr) return 0;
  // Property calls are sorted out before the root and the nodes part ways, because
  // handle_properties() deals with both.
  if (std::strcmp(interface, kProperties) == 0) return handle_properties(message, id, member, error);
  if (id == 0) return handle_root(*this, message, interface, member, error);
  // Looked up only now: the steps above may have replaced the tree, and the pointer is good until
  // the next replacement.
  const AccessibleNode* found = node(id);
  if (found == nullptr) {
    return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_OBJECT, "the control %s is no longer shown",
                             sd_bus_message_get_path(message));
  }
  return handle_node(message, *found, interface, member, error);
}

int LinuxAccessibilityBridge::handle_node(sd_bus_message* message, const AccessibleNode& n, const char* interface,
                                          const char* member, sd_bus_error* error) {
  const std::string_view in(interface);
  const std::vector<const char*> interfaces = node_interfaces(n);
  // The list of interfaces depends on the control, so a call to EditableText on a control that
  // does not list it fails here and never reaches the handler.
  const bool served = std::any_of(interfaces.begin(), interfaces.end(), [&](const char* i) { return in == i; });
  if (!served) return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_INTERFACE, "no interface %s here", interface);
  if (in == kAccessible) return handle_accessible(*this, message, n, member, error);
  if (in == kComponent) return handle_component(*this, message, n, member, error);
  if (in == kAction) return handle_action(*this, message, n, member, error);
  if (in == kText) return handle_text(*this, message, n, member, error);
  if (in == kEditableText) return handle_editable_text(*this, message, n, member, error);
  // Value has no methods.
  return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_METHOD, "no method %s.%s here", interface, member);
}

// ---- properties ----

int LinuxAccessibilityBridge::append_property(sd_bus_message* reply, std::uint64_t id, std::string_view interface,
                                              std::string_view name) {
  // 0 stands for a missing property throughout, whether the node, the interface or the name is
  // unknown. Component has no properties here and ends at the last line.
  if (id == 0) return append_root_property(*this, reply, interface, name);
  const AccessibleNode* n = node(id);
  if (n == nullptr) return 0;
  if (interface == kAccessible) return append_accessible_property(*this, reply, *n, name);
  if (interface == kAction) return append_action_property(reply, *n, name);
  if (interface == kText) return append_text_property(reply, *n, name);
  if (interface == kValue) return append_value_property(reply, *n, name);
  return 0;
}

// Serves Get, GetAll and Set for the root and the controls alike. A control that has gone is
// refused first, so the client hears that the object is missing and not just a property.
int LinuxAccessibilityBridge::handle_properties(sd_bus_message* message, std::uint64_t id, const char* member,
                                                sd_bus_error* error) {
  const std::string_view m(member);
  if (id != 0 && node(id) == nullptr) {
    return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_OBJECT, "the control %s is no longer shown",
                             sd_bus_message_get_path(message));
  }
  const char* interface = nullptr;
  const char* name = nullptr;
  if (m == "Get") {
    if (sd_bus_message_read(message, "ss", &interface, &name) < 0) return -EINVAL;
    sd_bus_message* raw = nullptr;
    int rc = sd_bus_message_new_method_return(message, &raw);
    const BusMessage reply(raw);
    if (rc >= 0) rc = append_property(raw, id, interface, name);
    // The reply begun above is abandoned and the error goes out in its place.
    if (rc == 0) return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_PROPERTY, "no property %s.%s", interface, name);
    if (rc >= 0) rc = sd_bus_send(nullptr, raw, nullptr);
    return rc < 0 ? rc : 1;
  }
  if (m == "GetAll") {
    if (sd_bus_message_read(message, "s", &interface) < 0) return -EINVAL;
    // The names of all interfaces in one list; append_property() picks those that fit. A property
    // added to one of the append functions must be listed here too, or GetAll will not show it.
    static const char* const kNames[] = {
        "Name",         "Description",  "HelpText",         "AccessibleId", "Locale",   "ChildCount",     "Parent",
        "ToolkitName",  "Version",      "AtspiVersion",     "Id",           "NActions", "CharacterCount", "CaretOffset",
        "MinimumValue", "MaximumValue", "MinimumIncrement", "CurrentValue", "Text"};
    sd_bus_message* raw = nullptr;
    int rc = sd_bus_message_new_method_return(message, &raw);
    const BusMessage reply(raw);
    if (rc >= 0) rc = sd_bus_message_open_container(raw, 'a', "{sv}");
    for (const char* property : kNames) {
      // Probe on a scratch message so that a property this object lacks leaves no trace.
      sd_bus_message* probe_raw = nullptr;
      if (sd_bus_message_new_method_return(message, &probe_raw) < 0) break;
      const BusMessage probe(probe_raw);
      // A dictionary entry can't be taken back once it is opened, so the property is tried out
      // first. One that is missing or fails is left out, and the others still go through.
      if (append_property(probe_raw, id, interface, property) <= 0) continue;
      if (rc >= 0) rc = sd_bus_message_open_container(raw, 'e', "sv");
      if (rc >= 0) rc = sd_bus_message_append(raw, "s", property);
      if (rc >= 0) rc = append_property(raw, id, interface, property);
      if (rc >= 0) rc = sd_bus_message_close_container(raw);
    }
    if (rc >= 0) rc = sd_bus_message_close_container(raw);
    if (rc >= 0) rc = sd_bus_send(nullptr, raw, nullptr);
    return rc < 0 ? rc : 1;
  }
  if (m == "Set") {
    // Reads only the two names; the value stays in the message for the branch that accepts it.
    if (sd_bus_message_read(message, "ss", &interface, &name) < 0) return -EINVAL;
    // The registry numbers the applications it embeds.
    if (id == 0 && std::string_view(interface) == kApplication && std::string_view(name) == "Id") {
      // The value must be a 32-bit integer in its variant; another type makes the read fail.
      if (sd_bus_message_read(message, "v", "i", &application_.id) < 0) return -EINVAL;
      return reply_empty(message);
    }
    return sd_bus_error_setf(error, SD_BUS_ERROR_PROPERTY_READ_ONLY, "%s.%s cannot be set", interface, name);
  }
  return 0;
}

// The accessibility bus's address, from the session bus's org.a11y.Bus service.
Result<std::string> accessibility_bus_address() {
  // An address in the environment wins, and then the session bus is not needed at all. An empty
  // variable counts as unset.
  if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address != nullptr && *address != '\0') {
    return std::string(address);
  }
  Result<SessionBus> session = open_session_bus(kCallTimeoutMicroseconds);
  if (!session) return make_error(session.error());
  BusError error;
  sd_bus_message* raw = nullptr;
  const int rc = sd_bus_call_method(session->get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                    &error.error, &raw, "");
  const BusMessage reply(raw);
  if (rc < 0) return make_error("no accessibility bus (" + bus_error_text(error.error, rc) + ")");
  const char* address = nullptr;
  if (sd_bus_message_read(raw, "s", &address) < 0 || address == nullptr || *address == '\0') {
    return make_error("the accessibility bus gave no address");
  }
  // Returned as a copy, since `address` points into the reply.
  return std::string(address);
}

Result<SessionBus> connect_to_accessibility_bus() {
  Result<std::string> address = accessibility_bus_address();
  if (!address) return make_error(address.error());
  sd_bus* raw = nullptr;
  int rc = sd_bus_new(&raw);
  if (rc < 0) return make_error(std::string("no bus connection (") + std::strerror(-rc) + ")");
  // Held from here on, so that the early returns below do not leave the connection behind.
  SessionBus bus(raw);
  rc = sd_bus_set_address(raw, address->c_str());
  // Marks the other end as a message bus, so sd-bus introduces itself there and receives the
  // unique name that start() asks for.
  if (rc >= 0) rc = sd_bus_set_bus_client(raw, 1);
  if (rc >= 0) rc = sd_bus_start(raw);
  if (rc < 0)
    return make_error("couldn't reach the accessibility bus at " + *address + " (" + std::strerror(-rc) + ")");
  sd_bus_set_method_call_timeout(raw, kCallTimeoutMicroseconds);
  return bus;
}

}  // namespace

// Returns a bridge in every case: when one of the steps fails, the reason is no error for the
// caller, who gets the silent bridge and needs no special path.
std::unique_ptr<AccessibilityBridge> open_accessibility_bridge(void*, const std::string& app_name,
                                                               std::function<void()> wake) {
  Result<SessionBus> bus = connect_to_accessibility_bus();
  if (!bus) {
    log(LogLevel::Info, kLogTarget, "screen readers can't reach the window: " + bus.error());
    return std::make_unique<SilentBridge>();
  }
  // Non-blocking, so that a read without a pending wake-up can't stall the serving thread;
  // close-on-exec keeps the descriptor out of child programs.
  const int wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd < 0) return std::make_unique<SilentBridge>();
  auto bridge = std::make_unique<LinuxAccessibilityBridge>(std::move(*bus), wake_fd, app_name, std::move(wake));
  if (Result<void> started = bridge->start(); !started) {
    log(LogLevel::Warn, kLogTarget, "screen readers can't reach the window: " + started.error());
    // The bridge that failed to start is destroyed on return, and its destructor closes `wake_fd`.
    return std::make_unique<SilentBridge>();
  }
  return bridge;
}

}  // namespace tolvane::platform
