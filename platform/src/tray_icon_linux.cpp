// The tray icon as a StatusNotifierItem (org.kde.StatusNotifierItem) whose menu is served as
// com.canonical.dbusmenu, both on a session-bus connection of the icon's own.
//
//   1. labels and pixels in the forms the two interfaces want
//   2. LinuxTrayIcon: start-up, the serving thread, the changes the program makes
//   3. the StatusNotifierItem's properties and methods
//   4. the menu's layout, properties and events

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/tray_icon.h"
#include "session_bus_linux.h"
#include "tray_setup.h"

namespace tolvane::platform {

namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// How long the desktop's watcher may take to accept the item.
constexpr std::uint64_t kCallTimeoutMicroseconds = 5'000'000;

// ---- 1. labels and pixels ----

// dbusmenu reads "_" as the mark of an access key; a literal one is written twice.
std::string menu_label(std::string_view text) {
  std::string label;
  label.reserve(text.size());
  for (const char c : text) {
    label += c;
    // "save_as" becomes "save__as", which the host shows with one underscore.
    if (c == '_') label += '_';
  }
  return label;
}

// IconPixmap pixels: ARGB32 in network byte order.
std::vector<std::uint8_t> argb_pixels(const RgbaImage& image) {
  std::vector<std::uint8_t> argb(image.rgba.size());
  // One pixel a round: red 10, green 20, blue 30, alpha 255 is written as 255, 10, 20, 30. The
  // bound i + 3 keeps a trailing group of fewer than four bytes from being read past the end; its
  // output bytes stay 0.
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    argb[i] = image.rgba[i + 3];
    argb[i + 1] = image.rgba[i];
    argb[i + 2] = image.rgba[i + 1];
    argb[i + 3] = image.rgba[i + 2];
  }
  return argb;
}

// ---- 2. LinuxTrayIcon ----

class LinuxTrayIcon final : public TrayIcon {
 public:
  static Result<std::unique_ptr<TrayIcon>> start(TrayIconSetup setup, TrayIconHandlers handlers);
  ~LinuxTrayIcon() override;
  LinuxTrayIcon(const LinuxTrayIcon&) = delete;
  LinuxTrayIcon& operator=(const LinuxTrayIcon&) = delete;

  Result<void> set_tooltip(std::string_view text) override;
  Result<void> set_item_text(std::string_view item_id, std::string_view text) override;

 private:
  LinuxTrayIcon(TrayIconSetup setup, TrayIconHandlers handlers, SessionBus bus, int wake_fd);

  Result<void> serve_objects();
  Result<void> register_with_watcher();
  void serve();
  void wake_thread() const;
  // Hands an event to a handler once the bus lock is released.
  void post(std::function<void()> call) { pending_.push_back(std::move(call)); }

  // sd-bus calls the static functions below with the icon as their user pointer, on the serving
  // thread and with mutex_ held.
  static int item_property(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* self,
                           sd_bus_error* error);
  static int activate(sd_bus_message* message, void* self, sd_bus_error*);
  static int secondary_activate(sd_bus_message* message, void* self, sd_bus_error*);
  static int context_menu(sd_bus_message* message, void* self, sd_bus_error*);
  static int scroll(sd_bus_message* message, void* self, sd_bus_error*);
  void post_click(TrayButton button);

  static int menu_property(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* self,
                           sd_bus_error* error);
  static int get_layout(sd_bus_message* message, void* self, sd_bus_error* error);
  static int get_group_properties(sd_bus_message* message, void* self, sd_bus_error* error);
  static int get_property(sd_bus_message* message, void* self, sd_bus_error* error);
  static int event(sd_bus_message* message, void* self, sd_bus_error* error);
  static int event_group(sd_bus_message* message, void* self, sd_bus_error* error);
  static int about_to_show(sd_bus_message* message, void* self, sd_bus_error* error);
  static int about_to_show_group(sd_bus_message* message, void* self, sd_bus_error* error);
  // Hands a text item's click on; false when `id` names no item.
  bool menu_event(std::int32_t id, const char* event_id);
  // Menu ids are positions plus one, with 0 for the root: a menu of three entries knows 0 to 3.
  // The sign is tested first because a negative id would turn into a huge size_t.
  bool known_item(std::int32_t id) const { return id >= 0 && static_cast<std::size_t>(id) <= setup_.menu.size(); }
  int append_item_properties(sd_bus_message* reply, std::int32_t id) const;
  int append_layout(sd_bus_message* reply, std::int32_t id, std::int32_t depth) const;

  // Guards the connection and everything below; the serving thread holds it while sd-bus runs
  // the callbacks, which therefore never take it themselves.
  mutable std::mutex mutex_;
  SessionBus bus_;
  std::string service_;
  TrayIconSetup setup_;  // its tooltip and menu texts are kept current
  std::vector<std::uint8_t> pixels_;
  // Sent with each layout and raised by set_item_text, so that a host can tell an older layout
  // from a newer one.
  std::uint32_t revision_ = 1;
  std::vector<std::function<void()>> pending_;
  TrayIconHandlers handlers_;

  int wake_fd_ = -1;  // an eventfd that interrupts the serving thread's poll
  std::atomic<bool> stop_{false};
  std::thread thread_;

  // The watcher's answer to the registration.
  std::condition_variable registered_;
  // No value means the watcher has not answered yet, which is what the waiting thread tests.
  std::optional<std::string> registration_error_;  // the failure, or empty when accepted
};

LinuxTrayIcon::LinuxTrayIcon(TrayIconSetup setup, TrayIconHandlers handlers, SessionBus bus, int wake_fd)
    : bus_(std::move(bus)), setup_(std::move(setup)), handlers_(std::move(handlers)), wake_fd_(wake_fd) {
  pixels_ = argb_pixels(setup_.image);
}

// The order matters: the stop flag is set before the wake, so the thread sees it when poll
// returns, and the thread is joined before the connection and descriptor it uses go away. Joining
// also means that a handler, which runs on that thread, must not destroy the icon.
LinuxTrayIcon::~LinuxTrayIcon() {
  stop_ = true;
  wake_thread();
  if (thread_.joinable()) thread_.join();
  {
    std::lock_guard lock(mutex_);
    // Closing the connection drops the bus name, which tells the watcher that the item is gone.
    bus_.reset();
  }
  close(wake_fd_);
}

// The steps build on each other: the objects must be on the bus before a host looks for them, and
// the thread must be serving before the watcher is asked, since the watcher's answer arrives
// through it. From the moment the icon exists, an early return destroys it, and its destructor
// stops the thread and closes what was opened.
Result<std::unique_ptr<TrayIcon>> LinuxTrayIcon::start(TrayIconSetup setup, TrayIconHandlers handlers) {
  if (std::string problem = tray_setup_problem(setup); !problem.empty()) return make_error(problem);
  Result<SessionBus> bus = open_session_bus(kCallTimeoutMicroseconds);
  if (!bus) return make_error(bus.error());
  const int wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd < 0) return make_error(std::string("no event descriptor (") + std::strerror(errno) + ")");
  // Made on the heap and not movable, because the vtables, the callbacks and the thread hold its
  // address.
  std::unique_ptr<LinuxTrayIcon> icon(
      new LinuxTrayIcon(std::move(setup), std::move(handlers), std::move(*bus), wake_fd));
  if (Result<void> served = icon->serve_objects(); !served) return make_error(served.error());
  icon->thread_ = std::thread([raw = icon.get()] { raw->serve(); });
  if (Result<void> registered = icon->register_with_watcher(); !registered) return make_error(registered.error());
  return std::unique_ptr<TrayIcon>(std::move(icon));
}

// Puts both objects on the bus and then takes the name that the watcher will be told, so the name
// doesn't appear before its objects. It runs before the serving thread exists and needs no lock.
Result<void> LinuxTrayIcon::serve_objects() {
  // sd-bus keeps a pointer to a table instead of a copy, so both are static. Members are declared
  // with D-Bus signatures: a(iiay) is an array of width, height and bytes. A handler must append
  // exactly the declared types, or the property read fails.
  static const sd_bus_vtable kItemTable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_PROPERTY("Category", "s", &LinuxTrayIcon::item_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Id", "s", &LinuxTrayIcon::item_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Title", "s", &LinuxTrayIcon::item_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Status", "s", &LinuxTrayIcon::item_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("WindowId", "i", &LinuxTrayIcon::item_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("IconThemePath", "s", &LinuxTrayIcon::item_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("IconName", "s", &LinuxTrayIcon::item_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("IconPixmap", "a(iiay)", &LinuxTrayIcon::item_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("OverlayIconName", "s", &LinuxTrayIcon::item_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("OverlayIconPixmap", "a(iiay)", &LinuxTrayIcon::item_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("AttentionIconName", "s", &LinuxTrayIcon::item_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("AttentionIconPixmap", "a(iiay)", &LinuxTrayIcon::item_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("AttentionMovieName", "s", &LinuxTrayIcon::item_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      // Changes are announced with NewToolTip, as the interface asks, not PropertiesChanged.
      SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", &LinuxTrayIcon::item_property, 0, 0),
      SD_BUS_PROPERTY("ItemIsMenu", "b", &LinuxTrayIcon::item_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Menu", "o", &LinuxTrayIcon::item_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_METHOD("ContextMenu", "ii", "", &LinuxTrayIcon::context_menu, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Activate", "ii", "", &LinuxTrayIcon::activate, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("SecondaryActivate", "ii", "", &LinuxTrayIcon::secondary_activate, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Scroll", "is", "", &LinuxTrayIcon::scroll, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_SIGNAL("NewTitle", "", 0),
      SD_BUS_SIGNAL("NewIcon", "", 0),
      SD_BUS_SIGNAL("NewAttentionIcon", "", 0),
      SD_BUS_SIGNAL("NewOverlayIcon", "", 0),
      SD_BUS_SIGNAL("NewToolTip", "", 0),
      SD_BUS_SIGNAL("NewStatus", "s", 0),
      SD_BUS_VTABLE_END,
  };
  // In the menu's signatures (ia{sv}av) is one item: its id, its properties by name and its
  // children, each wrapped in a variant because a D-Bus type cannot contain itself.
  static const sd_bus_vtable kMenuTable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_PROPERTY("Version", "u", &LinuxTrayIcon::menu_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("TextDirection", "s", &LinuxTrayIcon::menu_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Status", "s", &LinuxTrayIcon::menu_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("IconThemePath", "as", &LinuxTrayIcon::menu_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_METHOD("GetLayout", "iias", "u(ia{sv}av)", &LinuxTrayIcon::get_layout, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("GetGroupProperties", "aias", "a(ia{sv})", &LinuxTrayIcon::get_group_properties,
                    SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("GetProperty", "is", "v", &LinuxTrayIcon::get_property, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Event", "isvu", "", &LinuxTrayIcon::event, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("EventGroup", "a(isvu)", "ai", &LinuxTrayIcon::event_group, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("AboutToShow", "i", "b", &LinuxTrayIcon::about_to_show, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("AboutToShowGroup", "ai", "aiai", &LinuxTrayIcon::about_to_show_group, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_SIGNAL("ItemsPropertiesUpdated", "a(ia{sv})a(ias)", 0),
      SD_BUS_SIGNAL("LayoutUpdated", "ui", 0),
      SD_BUS_SIGNAL("ItemActivationRequested", "iu", 0),
      SD_BUS_VTABLE_END,
  };
  sd_bus* bus = bus_.get();
  // With no slot asked for, the registration lives as long as the connection. The last argument
  // comes back as the user pointer of each handler.
  int rc = sd_bus_add_object_vtable(bus, nullptr, kItemPath, kItemInterface, kItemTable, this);
  if (rc >= 0) rc = sd_bus_add_object_vtable(bus, nullptr, kMenuPath, kMenuInterface, kMenuTable, this);
  if (rc < 0) return make_error(std::string("couldn't serve the tray item (") + std::strerror(-rc) + ")");
  // The name the watcher is told: unique on the bus because it is made from the connection's own
  // unique name (":1.42" gives "1_42").
  const char* unique = nullptr;
  rc = sd_bus_get_unique_name(bus, &unique);
  if (rc < 0) return make_error(std::string("the bus gave no name (") + std::strerror(-rc) + ")");
  std::string suffix;
  // With process id 4242 the example above becomes "org.kde.StatusNotifierItem-4242-1_42". A colon
  // is not allowed in a well-known name, and a dot would begin a new element, which must not start
  // with a digit.
  for (const char* c = unique; *c != '\0'; ++c) {
    if (*c != ':') suffix += *c == '.' ? '_' : *c;
  }
  service_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + suffix;
  // Without the queue flag a name that is already taken is an error at once, not a place in a
  // line.
  rc = sd_bus_request_name(bus, service_.c_str(), 0);
  if (rc < 0) return make_error("couldn't take the bus name " + service_ + " (" + std::strerror(-rc) + ")");
  return {};
}

// Sends the request, then sleeps until on_reply has run on the serving thread or the time is up.
// Waiting on the condition variable releases the lock, which that thread needs to process the bus
// at all.
Result<void> LinuxTrayIcon::register_with_watcher() {
  // Asked from the serving thread's connection without blocking it, so that a watcher (or the
  // desktop's host behind it) that reads the item's properties before it answers is served.
  static const sd_bus_message_handler_t on_reply = [](sd_bus_message* reply, void* self_pointer, sd_bus_error*) {
    auto* self = static_cast<LinuxTrayIcon*>(self_pointer);
    const sd_bus_error* error = sd_bus_message_get_error(reply);
    if (error == nullptr) {
      // A set but empty string is success; it also satisfies the wait below.
      self->registration_error_ = std::string();
    } else if (sd_bus_error_has_names(error, SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER)) {
      self->registration_error_ = "the desktop has no StatusNotifierWatcher (" + bus_error_text(*error, -EIO) + ")";
    } else {
      self->registration_error_ = "the StatusNotifierWatcher refused the icon (" + bus_error_text(*error, -EIO) + ")";
    }
    self->registered_.notify_all();
    return 0;
  };
  std::unique_lock lock(mutex_);
  sd_bus_slot* slot = nullptr;
  const int rc = sd_bus_call_method_async(bus_.get(), &slot, kWatcherName, kWatcherPath, kWatcherName,
                                          "RegisterStatusNotifierItem", on_reply, this, "s", service_.c_str());
  if (rc < 0) return make_error(std::string("couldn't ask for a tray icon (") + std::strerror(-rc) + ")");
  // Dropping the slot cancels a call still in flight, so a late reply doesn't run on_reply. It is
  // declared after the lock and so released while the lock is still held.
  const BusSlot call(slot);
  // The thread may be asleep in poll with events chosen before the request was queued.
  wake_thread();
  // sd-bus answers a call that times out itself; the extra second only guards against a thread
  // that no longer serves.
  const bool answered =
      registered_.wait_for(lock, std::chrono::microseconds(kCallTimeoutMicroseconds) + std::chrono::seconds(1),
                           [this] { return registration_error_.has_value(); });
  if (!answered) return make_error("the desktop's StatusNotifierWatcher did not answer");
  if (!registration_error_->empty()) return make_error(*registration_error_);
  return {};
}

// One round handles the bus under the lock, runs the collected handlers without it, then sleeps
// until the bus has traffic, its next deadline comes or wake_thread is called.
void LinuxTrayIcon::serve() {
  while (!stop_) {
    std::vector<std::function<void()>> calls;
    pollfd fds[2] = {};
    std::uint64_t due = UINT64_MAX;
    {
      std::lock_guard lock(mutex_);
      int rc = 0;
      // Each call handles at most one message; 0 means that nothing is left to do. Emptying the
      // queue first matters because poll sees only the socket, not messages sd-bus has already
      // read.
      while ((rc = sd_bus_process(bus_.get(), nullptr)) > 0) {
      }
      calls.swap(pending_);
      if (rc < 0) return;  // the connection is gone: the icon is dead, the program goes on
      fds[0].fd = sd_bus_get_fd(bus_.get());
      fds[0].events = static_cast<short>(sd_bus_get_events(bus_.get()));
      sd_bus_get_timeout(bus_.get(), &due);
    }
    // The lock is released here, so a handler may call set_tooltip or set_item_text; under the
    // lock, which is not recursive, that would deadlock. A slow handler delays the answers to the
    // desktop, as both share this thread.
    for (const auto& call : calls) call();
    fds[1].fd = wake_fd_;
    fds[1].events = POLLIN;
    // A wake that came after the lock was released is not lost: the eventfd stays readable until
    // it is read, so poll returns at once.
    poll(fds, 2, poll_timeout_ms(due));
    if ((fds[1].revents & POLLIN) != 0) {
      eventfd_t count = 0;
      // Reading sets the counter back to 0, however many wakes were added; otherwise poll would
      // keep returning.
      eventfd_read(wake_fd_, &count);
    }
  }
}

void LinuxTrayIcon::wake_thread() const { eventfd_write(wake_fd_, 1); }

// Stores the text before the signal goes out, because NewToolTip carries no text: the host has to
// read the ToolTip property again. If the signal can't be sent, the new text is stored all the
// same.
Result<void> LinuxTrayIcon::set_tooltip(std::string_view text) {
  {
    std::lock_guard lock(mutex_);
    setup_.tooltip = text;
    const int rc = sd_bus_emit_signal(bus_.get(), kItemPath, kItemInterface, "NewToolTip", "");
    if (rc < 0) return make_error(std::string("couldn't announce the tooltip (") + std::strerror(-rc) + ")");
  }
  wake_thread();  // the signal may wait in the output queue for the serving thread
  return {};
}

// Changes the text of an item that isn't a separator and tells hosts about that one label, without
// sending a new layout. An unknown id is an error and changes nothing.
Result<void> LinuxTrayIcon::set_item_text(std::string_view item_id, std::string_view text) {
  {
    std::lock_guard lock(mutex_);
    std::int32_t id = 0;
    for (std::size_t i = 0; i < setup_.menu.size(); ++i) {
      // A bus id is the position plus one, so the entry at index 2 has id 3 and 0 can stand for
      // not found. The loop runs on after a match: of equal ids the last one counts.
      if (!setup_.menu[i].separator && setup_.menu[i].id == item_id) id = static_cast<std::int32_t>(i + 1);
    }
    if (id == 0) return make_error("the tray menu has no item \"" + std::string(item_id) + "\"");
    setup_.menu[static_cast<std::size_t>(id - 1)].text = text;
    ++revision_;
    sd_bus_message* raw = nullptr;
    int rc = sd_bus_message_new_signal(bus_.get(), &raw, kMenuPath, kMenuInterface, "ItemsPropertiesUpdated");
    const BusMessage signal(raw);
    const std::string label = menu_label(text);
    // The signal's body is two arrays: items with changed properties, here one item with one
    // label, then items with removed properties, here none. Each step runs only while rc isn't
    // negative, so the first failure is the one reported.
    if (rc >= 0) rc = sd_bus_message_open_container(raw, 'a', "(ia{sv})");
    if (rc >= 0) rc = sd_bus_message_open_container(raw, 'r', "ia{sv}");
    if (rc >= 0) rc = sd_bus_message_append(raw, "ia{sv}", id, 1, "label", "s", label.c_str());
    if (rc >= 0) rc = sd_bus_message_close_container(raw);
    if (rc >= 0) rc = sd_bus_message_close_container(raw);
    if (rc >= 0) rc = sd_bus_message_append(raw, "a(ias)", 0);
    if (rc >= 0) rc = sd_bus_send(bus_.get(), raw, nullptr);
    if (rc < 0) return make_error(std::string("couldn't announce the menu text (") + std::strerror(-rc) + ")");
  }
  wake_thread();
  return {};
}

// ---- 3. the StatusNotifierItem ----

int append_pixmaps(sd_bus_message* reply, const RgbaImage* image, const std::vector<std::uint8_t>* pixels) {
  // A null image gives an empty array, which still has the declared type a(iiay); pixels is read
  // only with an image.
  int rc = sd_bus_message_open_container(reply, 'a', "(iiay)");
  if (rc >= 0 && image != nullptr) {
    rc = sd_bus_message_open_container(reply, 'r', "iiay");
    if (rc >= 0) {
      rc = sd_bus_message_append(reply, "ii", static_cast<std::int32_t>(image->width),
                                 static_cast<std::int32_t>(image->height));
    }
    if (rc >= 0) rc = sd_bus_message_append_array(reply, 'y', pixels->data(), pixels->size());
    if (rc >= 0) rc = sd_bus_message_close_container(reply);
  }
  if (rc >= 0) rc = sd_bus_message_close_container(reply);
  return rc;
}

// Answers every property of the item table. Those without a line of their own fall through to the
// empty string at the end, so a new property of a type other than s needs its own line.
int LinuxTrayIcon::item_property(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                                 void* self_pointer, sd_bus_error*) {
  const auto* self = static_cast<const LinuxTrayIcon*>(self_pointer);
  const std::string_view name = property;
  if (name == "Category") return sd_bus_message_append(reply, "s", "ApplicationStatus");
  if (name == "Id") return sd_bus_message_append(reply, "s", self->setup_.app_id.c_str());
  if (name == "Title") return sd_bus_message_append(reply, "s", self->setup_.title.c_str());
  if (name == "Status") return sd_bus_message_append(reply, "s", "Active");
  if (name == "WindowId") return sd_bus_message_append(reply, "i", 0);
  if (name == "IconPixmap") return append_pixmaps(reply, &self->setup_.image, &self->pixels_);
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return append_pixmaps(reply, nullptr, nullptr);
  if (name == "ToolTip") {
    // Four fields: icon name, pixmaps, title and text. The tooltip goes out as the title, and the
    // other three are empty.
    int rc = sd_bus_message_open_container(reply, 'r', "sa(iiay)ss");
    if (rc >= 0) rc = sd_bus_message_append(reply, "s", "");
    if (rc >= 0) rc = append_pixmaps(reply, nullptr, nullptr);
    if (rc >= 0) rc = sd_bus_message_append(reply, "ss", self->setup_.tooltip.c_str(), "");
    if (rc >= 0) rc = sd_bus_message_close_container(reply);
    return rc;
  }
  if (name == "ItemIsMenu") return sd_bus_message_append(reply, "b", 0);  // a left click is the program's
  if (name == "Menu") return sd_bus_message_append(reply, "o", kMenuPath);
  return sd_bus_message_append(reply, "s", "");  // the icon, overlay and attention names and theme path
}

// The handler is copied into the call, so nothing guarded by the lock is touched when it runs
// later. The interface reports a click as one call, with no separate press and release, and it is
// passed on as Up.
void LinuxTrayIcon::post_click(TrayButton button) {
  if (!handlers_.on_icon_event) return;
  post([handler = handlers_.on_icon_event, button] {
    handler(TrayIconEvent{TrayEventKind::Click, button, TrayButtonState::Up});
  });
}

// The two position arguments are left unread. The reply doesn't wait for the handler, which runs
// later in serve.
int LinuxTrayIcon::activate(sd_bus_message* message, void* self, sd_bus_error*) {
  static_cast<LinuxTrayIcon*>(self)->post_click(TrayButton::Left);
  return sd_bus_reply_method_return(message, "");
}

int LinuxTrayIcon::secondary_activate(sd_bus_message* message, void* self, sd_bus_error*) {
  static_cast<LinuxTrayIcon*>(self)->post_click(TrayButton::Middle);
  return sd_bus_reply_method_return(message, "");
}

// A host that cannot show the dbusmenu itself asks the item to; the click is reported, and no
// menu of the item's own exists to show.
int LinuxTrayIcon::context_menu(sd_bus_message* message, void* self, sd_bus_error*) {
  static_cast<LinuxTrayIcon*>(self)->post_click(TrayButton::Right);
  return sd_bus_reply_method_return(message, "");
}

int LinuxTrayIcon::scroll(sd_bus_message* message, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(message, "");
}

// ---- 4. the menu ----

int LinuxTrayIcon::menu_property(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void*,
                                 sd_bus_error*) {
  const std::string_view name = property;
  if (name == "Version") return sd_bus_message_append(reply, "u", 3U);
  if (name == "TextDirection") return sd_bus_message_append(reply, "s", "ltr");
  if (name == "Status") return sd_bus_message_append(reply, "s", "normal");
  return sd_bus_message_append(reply, "as", 0);  // IconThemePath
}

// Appends the a{sv} properties of item `id` (0: the root, which holds the others).
int LinuxTrayIcon::append_item_properties(sd_bus_message* reply, std::int32_t id) const {
  // In the a{sv} calls the number is the count of entries, and each entry is a name, a type and a
  // value.
  if (id == 0) return sd_bus_message_append(reply, "a{sv}", 1, "children-display", "s", "submenu");
  // The id must have passed known_item: it is used as an index without another test.
  const TrayMenuItem& item = setup_.menu[static_cast<std::size_t>(id - 1)];
  if (item.separator) return sd_bus_message_append(reply, "a{sv}", 2, "type", "s", "separator", "visible", "b", 1);
  const std::string label = menu_label(item.text);
  return sd_bus_message_append(reply, "a{sv}", 3, "label", "s", label.c_str(), "enabled", "b", 1, "visible", "b", 1);
}

// Appends the (ia{sv}av) layout of item `id` with its children down to `depth` levels (-1: all).
int LinuxTrayIcon::append_layout(sd_bus_message* reply, std::int32_t id, std::int32_t depth) const {
  // The menu has one level, so only the root has children. With depth 1 the root appends them and
  // each gets depth 0; with -1 they get -2, which makes no difference because an id other than 0
  // doesn't descend. With depth 0 the root's child array is sent empty.
  int rc = sd_bus_message_open_container(reply, 'r', "ia{sv}av");
  if (rc >= 0) rc = sd_bus_message_append(reply, "i", id);
  if (rc >= 0) rc = append_item_properties(reply, id);
  if (rc >= 0) rc = sd_bus_message_open_container(reply, 'a', "v");
  if (id == 0 && depth != 0) {
    for (std::size_t i = 0; rc >= 0 && i < setup_.menu.size(); ++i) {
      rc = sd_bus_message_open_container(reply, 'v', "(ia{sv}av)");
      if (rc >= 0) rc = append_layout(reply, static_cast<std::int32_t>(i + 1), depth - 1);
      if (rc >= 0) rc = sd_bus_message_close_container(reply);
    }
  }
  if (rc >= 0) rc = sd_bus_message_close_container(reply);
  if (rc >= 0) rc = sd_bus_message_close_container(reply);
  return rc;
}

int reply_sent(int rc, sd_bus_message* reply) {
  // Takes over the reply and lets go of it on every path, also when rc already tells of a failure
  // and nothing is sent. A negative result handed back to sd-bus makes it answer the caller with
  // an error.
  const BusMessage owned(reply);
  if (rc >= 0) rc = sd_bus_send(nullptr, reply, nullptr);
  return rc;
}

int LinuxTrayIcon::get_layout(sd_bus_message* message, void* self_pointer, sd_bus_error* error) {
  const auto* self = static_cast<const LinuxTrayIcon*>(self_pointer);
  std::int32_t parent = 0;
  std::int32_t depth = 0;
  int rc = sd_bus_message_read(message, "ii", &parent, &depth);
  if (rc >= 0) rc = sd_bus_message_skip(message, "as");  // every property is always sent
  if (rc < 0) return rc;
  // append_layout indexes the menu with this id, so an unknown one must stop here.
  if (!self->known_item(parent)) return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "no menu item %d", parent);
  sd_bus_message* reply = nullptr;
  rc = sd_bus_message_new_method_return(message, &reply);
  if (rc >= 0) rc = sd_bus_message_append(reply, "u", self->revision_);
  if (rc >= 0) rc = self->append_layout(reply, parent, depth);
  return reply_sent(rc, reply);
}

int LinuxTrayIcon::get_group_properties(sd_bus_message* message, void* self_pointer, sd_bus_error*) {
  const auto* self = static_cast<const LinuxTrayIcon*>(self_pointer);
  const void* ids_data = nullptr;
  std::size_t ids_size = 0;
  // The array comes as a pointer into the message and a size in bytes: 12 bytes are 3 ids.
  int rc = sd_bus_message_read_array(message, 'i', &ids_data, &ids_size);
  if (rc >= 0) rc = sd_bus_message_skip(message, "as");
  if (rc < 0) return rc;
  std::vector<std::int32_t> ids(ids_size / sizeof(std::int32_t));
  // An empty array may come with a null pointer, which memcpy must not get.
  if (!ids.empty()) std::memcpy(ids.data(), ids_data, ids.size() * sizeof(std::int32_t));
  if (ids.empty()) {  // no ids: every item
    // Starts at 0 and includes the menu's size, so the root is listed too: three entries give ids
    // 0 to 3.
    for (std::size_t i = 0; i <= self->setup_.menu.size(); ++i) ids.push_back(static_cast<std::int32_t>(i));
  }
  sd_bus_message* reply = nullptr;
  rc = sd_bus_message_new_method_return(message, &reply);
  if (rc >= 0) rc = sd_bus_message_open_container(reply, 'a', "(ia{sv})");
  for (const std::int32_t id : ids) {
    if (rc < 0) break;
    // Unknown ids are left out of the reply instead of failing the whole call.
    if (!self->known_item(id)) continue;
    rc = sd_bus_message_open_container(reply, 'r', "ia{sv}");
    if (rc >= 0) rc = sd_bus_message_append(reply, "i", id);
    if (rc >= 0) rc = self->append_item_properties(reply, id);
    if (rc >= 0) rc = sd_bus_message_close_container(reply);
  }
  if (rc >= 0) rc = sd_bus_message_close_container(reply);
  return reply_sent(rc, reply);
}

int LinuxTrayIcon::get_property(sd_bus_message* message, void* self_pointer, sd_bus_error* error) {
  const auto* self = static_cast<const LinuxTrayIcon*>(self_pointer);
  std::int32_t id = 0;
  const char* name = nullptr;
  int rc = sd_bus_message_read(message, "is", &id, &name);
  if (rc < 0) return rc;
  if (!self->known_item(id)) return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "no menu item %d", id);
  const std::string_view property = name;
  // A null item stands for the root, which has no entry in the menu.
  const TrayMenuItem* item = id == 0 ? nullptr : &self->setup_.menu[static_cast<std::size_t>(id - 1)];
  if (property == "label" && item != nullptr && !item->separator) {
    return sd_bus_reply_method_return(message, "v", "s", menu_label(item->text).c_str());
  }
  if (property == "type" && item != nullptr && item->separator) {
    return sd_bus_reply_method_return(message, "v", "s", "separator");
  }
  if (property == "children-display" && item == nullptr)
    return sd_bus_reply_method_return(message, "v", "s", "submenu");
  // All items are visible, the root too; enabled exists only for text items. Anything else, such
  // as the label of a separator, is an error.
  if (property == "visible" || (property == "enabled" && item != nullptr && !item->separator)) {
    return sd_bus_reply_method_return(message, "v", "b", 1);
  }
  return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "menu item %d has no property %s", id, name);
}

// Returns whether the id names an item, not whether anything was done: an event other than a
// click, or a click on a separator, is accepted and ignored.
bool LinuxTrayIcon::menu_event(std::int32_t id, const char* event_id) {
  if (id <= 0 || !known_item(id)) return false;
  const TrayMenuItem& item = setup_.menu[static_cast<std::size_t>(id - 1)];
  if (std::strcmp(event_id, "clicked") == 0 && !item.separator && handlers_.on_menu_item) {
    post([handler = handlers_.on_menu_item, item_id = item.id] { handler(item_id); });
  }
  return true;
}

int LinuxTrayIcon::event(sd_bus_message* message, void* self_pointer, sd_bus_error* error) {
  auto* self = static_cast<LinuxTrayIcon*>(self_pointer);
  std::int32_t id = 0;
  const char* event_id = nullptr;
  int rc = sd_bus_message_read(message, "is", &id, &event_id);
  if (rc >= 0) rc = sd_bus_message_skip(message, "vu");
  if (rc < 0) return rc;
  // The root is let through here because menu_event refuses 0; an event on it is answered without
  // any effect.
  if (id != 0 && !self->menu_event(id, event_id)) {
    return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "no menu item %d", id);
  }
  return sd_bus_reply_method_return(message, "");
}

int LinuxTrayIcon::event_group(sd_bus_message* message, void* self_pointer, sd_bus_error*) {
  auto* self = static_cast<LinuxTrayIcon*>(self_pointer);
  std::vector<std::int32_t> unknown;
  int rc = sd_bus_message_enter_container(message, 'a', "(isvu)");
  while (rc >= 0) {
    // A positive result means an event was entered, 0 the end of the array, a negative one a
    // failure; the last two leave the loop and are told apart after it.
    rc = sd_bus_message_enter_container(message, 'r', "isvu");
    if (rc <= 0) break;
    std::int32_t id = 0;
    const char* event_id = nullptr;
    rc = sd_bus_message_read(message, "is", &id, &event_id);
    if (rc >= 0) rc = sd_bus_message_skip(message, "vu");
    if (rc >= 0) rc = sd_bus_message_exit_container(message);
    // Valid events take effect even when others in the group name unknown items, whose ids are
    // returned in the reply.
    if (rc >= 0 && id != 0 && !self->menu_event(id, event_id)) unknown.push_back(id);
  }
  if (rc < 0) return rc;
  rc = sd_bus_message_exit_container(message);
  if (rc < 0) return rc;
  sd_bus_message* reply = nullptr;
  rc = sd_bus_message_new_method_return(message, &reply);
  if (rc >= 0) rc = sd_bus_message_append_array(reply, 'i', unknown.data(), unknown.size() * sizeof(std::int32_t));
  return reply_sent(rc, reply);
}

int LinuxTrayIcon::about_to_show(sd_bus_message* message, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(message, "b", 0);  // the layout never changes on opening
}

int LinuxTrayIcon::about_to_show_group(sd_bus_message* message, void*, sd_bus_error*) {
  // Two empty arrays: no menu needs an update, and no id is reported as unknown.
  return sd_bus_reply_method_return(message, "aiai", 0, 0);
}

}  // namespace

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(TrayIconSetup setup, TrayIconHandlers handlers) {
  return LinuxTrayIcon::start(std::move(setup), std::move(handlers));
}

}  // namespace tolvane::platform
