#pragma once
// The desktop's side of a tray icon on a private session bus (Linux only): a StatusNotifierWatcher
// that records the items registering with it, and a panel's client that reads an item and its
// menu and clicks them.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/result.h"
#include "testsupport/private_bus_linux.h"

namespace tolvane::testsupport {

class FakeStatusNotifierWatcher {
 public:
  explicit FakeStatusNotifierWatcher(const std::string& address);
  FakeStatusNotifierWatcher(const FakeStatusNotifierWatcher&) = delete;
  FakeStatusNotifierWatcher& operator=(const FakeStatusNotifierWatcher&) = delete;

  bool ready() const { return ready_; }
  // The service names given to RegisterStatusNotifierItem, in order.
  std::vector<std::string> items() const;

 private:
  static int register_item(sd_bus_message* message, void* self, sd_bus_error* error);

  bool ready_ = false;
  mutable std::mutex mutex_;
  std::vector<std::string> items_;
  BusPeer peer_;  // last: it stops serving before the members above go
};

// One entry of an item's menu as a panel sees it.
struct TrayHostMenuEntry {
  std::int32_t id = 0;
  std::string type;   // "separator", or empty for a text item
  std::string label;  // with dbusmenu's "_" marks as sent
  bool enabled = false;

  friend bool operator==(const TrayHostMenuEntry&, const TrayHostMenuEntry&) = default;
};

class TrayHostClient {
 public:
  explicit TrayHostClient(const std::string& address);
  ~TrayHostClient();
  TrayHostClient(const TrayHostClient&) = delete;
  TrayHostClient& operator=(const TrayHostClient&) = delete;

  bool ready() const { return bus_ != nullptr; }
  // A text, boolean or object-path property of the item at /StatusNotifierItem, as text ("true"/"false").
  Result<std::string> item_property(const std::string& service, const char* name) const;
  // The text of the item's ToolTip property.
  Result<std::string> tooltip(const std::string& service) const;
  // The width, height and byte count of each IconPixmap entry.
  Result<std::vector<std::uint64_t>> icon_pixmap_shape(const std::string& service) const;
  // The root's children from GetLayout(0, -1, []), in order, with the layout revision.
  Result<std::vector<TrayHostMenuEntry>> menu(const std::string& service, std::uint32_t* revision = nullptr) const;
  // Sends the "clicked" event for a menu entry, as a panel does when the user picks it.
  Result<void> click(const std::string& service, std::int32_t id) const;
  // Calls one of the item's no-answer methods with two int32 arguments (Activate, SecondaryActivate,
  // ContextMenu).
  Result<void> call_item(const std::string& service, const char* method) const;

 private:
  sd_bus* bus_ = nullptr;
};

}  // namespace tolvane::testsupport
