#pragma once
// An icon in the desktop's notification area with a tooltip and a pop-up menu. A left click is
// reported to the program; the menu opens on a right click only and reports the chosen item.
//
// | system  | how                                                                              |
// |---------|----------------------------------------------------------------------------------|
// | Windows | Shell_NotifyIconW on a hidden window of the icon's own thread; TrackPopupMenuEx  |
// | Linux   | a StatusNotifierItem with a com.canonical.dbusmenu menu on its own session-bus    |
// |         | connection, served by the icon's own thread and registered with the desktop's    |
// |         | StatusNotifierWatcher (no watcher: no icon)                                      |
//
// The handlers run on the icon's own thread, never on the caller's: they must only hand the event
// on (a queue, a wake-up) and return.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/rgba_image.h"

namespace tolvane::platform {

// One entry of the pop-up menu: an enabled text item without accelerator, or a separator.
struct TrayMenuItem {
  std::string id;  // names the item to the menu handler; unique and not empty for text items
  std::string text;
  bool separator = false;

  static TrayMenuItem item(std::string id, std::string text) { return {std::move(id), std::move(text), false}; }
  static TrayMenuItem separator_line() { return {{}, {}, true}; }

  friend bool operator==(const TrayMenuItem&, const TrayMenuItem&) = default;
};

enum class TrayButton : std::uint8_t { Left, Right, Middle };
enum class TrayButtonState : std::uint8_t { Down, Up };
enum class TrayEventKind : std::uint8_t {
  Click,        // a button went down or up over the icon
  DoubleClick,  // the second click of a double click
  Enter,        // the pointer came over the icon
  Move,         // the pointer moved over the icon
  Leave,        // the pointer left the icon
};

// What happened at the icon. A system that reports whole clicks only (Linux) reports each one as
// the release of its button.
struct TrayIconEvent {
  TrayEventKind kind = TrayEventKind::Click;
  TrayButton button = TrayButton::Left;         // Click and DoubleClick only
  TrayButtonState state = TrayButtonState::Up;  // Click only

  friend bool operator==(const TrayIconEvent&, const TrayIconEvent&) = default;
};

struct TrayIconHandlers {
  std::function<void(const TrayIconEvent& event)> on_icon_event;
  std::function<void(std::string_view item_id)> on_menu_item;  // the id of the chosen text item
};

struct TrayIconSetup {
  std::string app_id;   // the desktop's application id ("com.kesmark.tolvane"); Linux names the item after it
  std::string title;    // the program's name, where the desktop lists tray items by name (Linux)
  std::string tooltip;  // Windows shortens it to 127 UTF-16 units
  RgbaImage image;
  std::vector<TrayMenuItem> menu;  // in menu order
};

// One icon in the notification area; removed when destroyed.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;

  // Shows the icon. Fails, with nothing left behind, when a text item has no id or shares one, the
  // image is empty or its bytes do not match its size, or the desktop has no notification area.
  static Result<std::unique_ptr<TrayIcon>> create(TrayIconSetup setup, TrayIconHandlers handlers);

  virtual Result<void> set_tooltip(std::string_view text) = 0;
  // Gives the text item `item_id` a new text; an error for an id the menu does not hold.
  virtual Result<void> set_item_text(std::string_view item_id, std::string_view text) = 0;
};

}  // namespace tolvane::platform
