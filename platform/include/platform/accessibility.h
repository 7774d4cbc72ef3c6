#pragma once
// The window's controls as assistive technologies (screen readers, magnifiers, voice control) see
// them. The program publishes one tree per frame; the bridge tells the system what changed and
// answers its questions from the last tree, on its own thread where the system asks there.
//
// | system  | how                                                                              |
// |---------|----------------------------------------------------------------------------------|
// | Windows | a UI Automation provider: the window answers WM_GETOBJECT with a fragment root   |
// |         | whose fragments are the tree's nodes (uiautomationcore, loaded at run time)       |
// | Linux   | the AT-SPI interfaces on the accessibility bus, served over sd-bus by the         |
// |         | bridge's own thread and embedded in the desktop's registry                        |
//
// With no assistive technology connected `active()` is false and the program need not build a
// tree at all. Requests (activate a button, focus a control, set a field's text) are queued and
// taken by the program's frame loop, which acts on them as on a click or a key.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolvane::platform {

enum class AccessibleRole : std::uint8_t {
  Window,
  Dialog,
  Region,  // a landmark: header, toolbar, navigation, library, status bar, …
  Group,   // a card or a row holding its own controls
  MenuBar,
  Menu,
  MenuItem,
  Button,
  Link,
  CheckBox,
  TextField,
  Label,
  Image,
  ListItem,
  ProgressBar,
  ToolTip,
  Alert,        // a toast: read out when it appears, or when its text changes
  RadioButton,  // one choice of a group (a segmented control's segment)
};

struct AccessibleStates {
  bool enabled = true;
  bool focusable = false;
  bool focused = false;
  bool selected = false;
  bool selectable = false;
  bool checkable = false;
  bool checked = false;
  bool expandable = false;
  bool expanded = false;
  bool read_only = false;
  bool modal = false;
  // Some of it lies in sight: not scrolled out of the area that holds it, nor outside the window.
  bool showing = true;

  friend bool operator==(const AccessibleStates&, const AccessibleStates&) = default;
};

// In pixels of the window's client area, top-left origin.
struct AccessibleBounds {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  friend bool operator==(const AccessibleBounds&, const AccessibleBounds&) = default;
};

struct AccessibleNode {
  std::uint64_t id = 0;      // stable across frames while the control is shown; never 0
  std::uint64_t parent = 0;  // 0 for the window itself (the first node)
  AccessibleRole role = AccessibleRole::Label;
  std::string name;         // what a screen reader says first, translated
  std::string description;  // the hover text
  std::string value;        // a text field's text
  double progress = -1;     // 0..1 for a progress bar, below 0 where there is none
  // An alert that interrupts what is being read (an error); other alerts wait their turn.
  bool assertive = false;
  AccessibleStates states;
  AccessibleBounds bounds;

  friend bool operator==(const AccessibleNode&, const AccessibleNode&) = default;
};

// One frame's controls. Nodes come parent first; the first is the window.
struct AccessibleTree {
  std::vector<AccessibleNode> nodes;
  std::uint64_t focused = 0;  // the node with keyboard focus, 0 for none
  bool window_focused = false;
  int origin_x = 0;  // the client area's top-left corner on screen, in pixels
  int origin_y = 0;

  friend bool operator==(const AccessibleTree&, const AccessibleTree&) = default;
};

enum class AccessibleAction : std::uint8_t {
  Activate,  // press, toggle, choose, expand or collapse: what a click does
  Focus,
  SetValue,        // type `text` into the field in place of its text
  ScrollIntoView,  // scroll the areas that hold the control until it is in sight
};

struct AccessibleRequest {
  AccessibleAction action = AccessibleAction::Activate;
  std::uint64_t node = 0;
  std::string text;

  friend bool operator==(const AccessibleRequest&, const AccessibleRequest&) = default;
};

class AccessibilityBridge {
 public:
  virtual ~AccessibilityBridge() = default;
  // Whether an assistive technology is listening (asked for the tree since the bridge opened).
  virtual bool active() const = 0;
  // Hands over this frame's tree; the bridge raises events for what differs from the last one.
  virtual void publish(AccessibleTree tree) = 0;
  // Requests that arrived since the last call, oldest first.
  virtual std::vector<AccessibleRequest> take_requests() = 0;
};

// Opens the bridge for the program's window (an HWND on Windows; unused on Linux). `wake` is called
// from the bridge's thread when a request or a new client arrives, so that an idle frame loop runs.
// Returns a bridge whose active() stays false where the system offers no accessibility service.
// On Windows the window is the GLFW window's HWND (glfwGetWin32Window); the bridge is opened, fed
// (publish) and destroyed on the thread that owns the window, before the window is destroyed, since
// it subclasses the window to answer WM_GETOBJECT there.
std::unique_ptr<AccessibilityBridge> open_accessibility_bridge(void* native_window, const std::string& app_name,
                                                               std::function<void()> wake);

}  // namespace tolvane::platform
