/*
 * Plays both desktop sides of a tray icon over D-Bus. The watcher exports a registration method,
 * serves it on its peer's thread and collects the registered service names under a mutex. The
 * client acts as the tray host: given a service name, it makes blocking calls to that service's
 * item and menu objects and unpacks the replies. Each read carries one running result code, so the
 * first failure skips the remaining steps and becomes the returned error.
 */
#include "testsupport/fake_tray_desktop_linux.h"

#include <cerrno>
#include <cstring>

namespace tolvane::testsupport {

namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

// The text of a failed call or read.
Error failure(const char* what, const sd_bus_error& error, int rc) {
  std::string text = what;
  text += ": ";
  // A failed call fills in the error's message. A failed read of a good reply leaves it null, and
  // then the negative errno in `rc` supplies the text.
  text += error.message != nullptr ? error.message : std::strerror(-rc);
  return make_error(text);
}

// Owns one reply and the error of the call that made it.
struct Call {
  // Runs on every return path, including those where the call failed and `reply` is still null,
  // which the unref accepts.
  ~Call() {
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
  }
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
};

// Reads an a{sv} of menu properties into `entry`.
int read_menu_properties(sd_bus_message* message, TrayHostMenuEntry& entry) {
  int rc = sd_bus_message_enter_container(message, 'a', "{sv}");
  while (rc >= 0) {
    rc = sd_bus_message_enter_container(message, 'e', "sv");
    // Zero is the end of the array, not an error.
    if (rc <= 0) break;
    const char* key = nullptr;
    rc = sd_bus_message_read(message, "s", &key);
    if (rc < 0) return rc;
    // Copied because the name is compared again after further reads from the message.
    const std::string name = key;
    if (name == "label" || name == "type") {
      const char* text = nullptr;
      rc = sd_bus_message_read(message, "v", "s", &text);
      (name == "label" ? entry.label : entry.type) = text;
    } else if (name == "enabled") {
      // sd-bus writes a D-Bus boolean as an int, so a C++ bool would be too small a target.
      int on = 0;
      rc = sd_bus_message_read(message, "v", "b", &on);
      entry.enabled = on != 0;
    } else {
      rc = sd_bus_message_skip(message, "v");
    }
    if (rc >= 0) rc = sd_bus_message_exit_container(message);
  }
  if (rc < 0) return rc;
  return sd_bus_message_exit_container(message);
}

}  // namespace

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher(const std::string& address) : peer_(address) {
  static const sd_bus_vtable kTable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", &FakeStatusNotifierWatcher::register_item,
                    SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END,
  };
  // Exported first and claimed second: an application that reacts to the name appearing can
  // register at once.
  ready_ = peer_.add_object("/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", kTable, this) &&
           peer_.claim("org.kde.StatusNotifierWatcher");
  peer_.serve();
}

std::vector<std::string> FakeStatusNotifierWatcher::items() const {
  std::lock_guard lock(mutex_);
  return items_;
}

// Runs on the peer's thread, while items() is called from the test's, hence the lock. Each call
// appends, so registering the same service twice gives two entries.
int FakeStatusNotifierWatcher::register_item(sd_bus_message* message, void* self_pointer, sd_bus_error*) {
  auto* self = static_cast<FakeStatusNotifierWatcher*>(self_pointer);
  const char* service = nullptr;
  const int rc = sd_bus_message_read(message, "s", &service);
  if (rc < 0) return rc;
  {
    std::lock_guard lock(self->mutex_);
    self->items_.emplace_back(service);
  }
  return sd_bus_reply_method_return(message, "");
}

TrayHostClient::TrayHostClient(const std::string& address) : bus_(connect_to_bus(address)) {}

TrayHostClient::~TrayHostClient() {
  // The pointer is null when connect_to_bus could not connect.
  if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
}

// Fetches one property as text. Booleans come back as "true" or "false"; string-like values come
// back as they are. Structured properties need their own readers, as tooltip() and
// icon_pixmap_shape() show.
Result<std::string> TrayHostClient::item_property(const std::string& service, const char* name) const {
  Call call;
  int rc = sd_bus_call_method(bus_, service.c_str(), kItemPath, "org.freedesktop.DBus.Properties", "Get", &call.error,
                              &call.reply, "ss", kItemInterface, name);
  if (rc < 0) return failure(name, call.error, rc);
  char type = 0;
  const char* contents = nullptr;
  // Get wraps its result in a variant. The null signature accepts whatever is inside, and the peek
  // then tells which basic type to read.
  rc = sd_bus_message_enter_container(call.reply, 'v', nullptr);
  if (rc >= 0) rc = sd_bus_message_peek_type(call.reply, &type, &contents);
  if (rc < 0) return failure(name, call.error, rc);
  if (type == 'b') {
    int on = 0;
    rc = sd_bus_message_read_basic(call.reply, 'b', &on);
    if (rc < 0) return failure(name, call.error, rc);
    return std::string(on != 0 ? "true" : "false");
  }
  const char* text = nullptr;
  rc = sd_bus_message_read_basic(call.reply, type, &text);
  if (rc < 0) return failure(name, call.error, rc);
  return std::string(text);
}

// Returns only the title of the tooltip structure.
Result<std::string> TrayHostClient::tooltip(const std::string& service) const {
  Call call;
  int rc = sd_bus_call_method(bus_, service.c_str(), kItemPath, "org.freedesktop.DBus.Properties", "Get", &call.error,
                              &call.reply, "ss", kItemInterface, "ToolTip");
  const char* icon = nullptr;
  const char* title = nullptr;
  const char* description = nullptr;
  if (rc >= 0) rc = sd_bus_message_enter_container(call.reply, 'v', "(sa(iiay)ss)");
  if (rc >= 0) rc = sd_bus_message_enter_container(call.reply, 'r', "sa(iiay)ss");
  // Fields of a message can only be read in order, so the icon name is read and the pixmaps
  // skipped just to reach the title.
  if (rc >= 0) rc = sd_bus_message_read(call.reply, "s", &icon);
  if (rc >= 0) rc = sd_bus_message_skip(call.reply, "a(iiay)");
  if (rc >= 0) rc = sd_bus_message_read(call.reply, "ss", &title, &description);
  if (rc < 0) return failure("ToolTip", call.error, rc);
  return std::string(title);
}

// Describes the icon's images without their pixels, as a flat list of width, height and byte count
// for each image. An item with no images gives an empty list, not an error.
Result<std::vector<std::uint64_t>> TrayHostClient::icon_pixmap_shape(const std::string& service) const {
  Call call;
  int rc = sd_bus_call_method(bus_, service.c_str(), kItemPath, "org.freedesktop.DBus.Properties", "Get", &call.error,
                              &call.reply, "ss", kItemInterface, "IconPixmap");
  if (rc >= 0) rc = sd_bus_message_enter_container(call.reply, 'v', "a(iiay)");
  if (rc >= 0) rc = sd_bus_message_enter_container(call.reply, 'a', "(iiay)");
  std::vector<std::uint64_t> shape;
  while (rc >= 0) {
    rc = sd_bus_message_enter_container(call.reply, 'r', "iiay");
    if (rc <= 0) break;
    std::int32_t width = 0;
    std::int32_t height = 0;
    const void* bytes = nullptr;
    std::size_t size = 0;
    rc = sd_bus_message_read(call.reply, "ii", &width, &height);
    if (rc >= 0) rc = sd_bus_message_read_array(call.reply, 'y', &bytes, &size);
    if (rc >= 0) rc = sd_bus_message_exit_container(call.reply);
    // Three numbers per image: a 22 by 22 image with 1936 bytes appends 22, 22, 1936. After a
    // failed read the values appended here are dropped, since the error is returned below.
    shape.insert(shape.end(), {static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), size});
  }
  if (rc < 0) return failure("IconPixmap", call.error, rc);
  return shape;
}

// Reads the top level of the menu. `revision` may be null, and it is written only when the whole
// reply was read.
Result<std::vector<TrayHostMenuEntry>> TrayHostClient::menu(const std::string& service, std::uint32_t* revision) const {
  Call call;
  // Asks for the layout below parent 0 with no depth limit (-1). The last 0 is the length of the
  // property-name array; an empty one requests all properties.
  int rc = sd_bus_call_method(bus_, service.c_str(), kMenuPath, kMenuInterface, "GetLayout", &call.error, &call.reply,
                              "iias", 0, -1, 0);
  std::uint32_t layout_revision = 0;
  std::int32_t root = -1;
  TrayHostMenuEntry ignored;
  if (rc >= 0) rc = sd_bus_message_read(call.reply, "u", &layout_revision);
  if (rc >= 0) rc = sd_bus_message_enter_container(call.reply, 'r', "ia{sv}av");
  if (rc >= 0) rc = sd_bus_message_read(call.reply, "i", &root);
  // The root's own properties hold nothing the caller gets, but they must be read to reach its
  // children.
  if (rc >= 0) rc = read_menu_properties(call.reply, ignored);
  if (rc >= 0) rc = sd_bus_message_enter_container(call.reply, 'a', "v");
  std::vector<TrayHostMenuEntry> entries;
  while (rc >= 0) {
    // Each child is a structure wrapped in a variant, so two containers are entered here and two
    // exited below.
    rc = sd_bus_message_enter_container(call.reply, 'v', "(ia{sv}av)");
    if (rc <= 0) break;
    TrayHostMenuEntry entry;
    rc = sd_bus_message_enter_container(call.reply, 'r', "ia{sv}av");
    if (rc >= 0) rc = sd_bus_message_read(call.reply, "i", &entry.id);
    if (rc >= 0) rc = read_menu_properties(call.reply, entry);
    // The entry's own children are passed over, so submenu contents do not appear in the result.
    if (rc >= 0) rc = sd_bus_message_skip(call.reply, "av");
    if (rc >= 0) rc = sd_bus_message_exit_container(call.reply);
    if (rc >= 0) rc = sd_bus_message_exit_container(call.reply);
    entries.push_back(entry);
  }
  if (rc < 0) return failure("GetLayout", call.error, rc);
  if (root != 0) return make_error("GetLayout: the root has id " + std::to_string(root));
  if (revision != nullptr) *revision = layout_revision;
  return entries;
}

// Sends the menu event a host sends for a chosen entry. The variant carries a dummy integer 0, and
// the timestamp is 0 too.
Result<void> TrayHostClient::click(const std::string& service, std::int32_t id) const {
  Call call;
  const int rc = sd_bus_call_method(bus_, service.c_str(), kMenuPath, kMenuInterface, "Event", &call.error, &call.reply,
                                    "isvu", id, "clicked", "i", 0, 0U);
  if (rc < 0) return failure("Event", call.error, rc);
  return {};
}

// Calls a method of the item that takes two integers, such as a pair of screen coordinates; 10 and
// 20 are fixed sample values. A method with another signature does not fit.
Result<void> TrayHostClient::call_item(const std::string& service, const char* method) const {
  Call call;
  const int rc = sd_bus_call_method(bus_, service.c_str(), kItemPath, kItemInterface, method, &call.error, &call.reply,
                                    "ii", 10, 20);
  if (rc < 0) return failure(method, call.error, rc);
  return {};
}

}  // namespace tolvane::testsupport
