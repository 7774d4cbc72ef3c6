/*
 * Gives the tray tests a valid setup to begin with and a place to collect reports. A test passes
 * handlers() to TrayIcon::create, causes some clicks, then polls events() or items() until enough
 * have arrived.
 */
#pragma once
// A small tray icon description and a recorder of what its handlers were given.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tray_icon.h"

namespace tolvane::platform::test {

inline RgbaImage small_image() {
  // Two pixels in one row at four bytes each make the 8 bytes a valid image needs.
  RgbaImage image{2, 1, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80}};
  return image;
}

inline TrayIconSetup sample_setup() {
  TrayIconSetup setup;
  setup.app_id = "com.kesmark.tolvane";
  setup.title = "Tolvane";
  setup.tooltip = "Tolvane";
  setup.image = small_image();
  // The underscore is deliberate: the Linux test expects it doubled in the menu.
  setup.menu = {TrayMenuItem::item("show", "Show Tolvane"), TrayMenuItem::item("check", "Check_for Updates"),
                TrayMenuItem::separator_line(), TrayMenuItem::item("quit", "Quit Tolvane")};
  return setup;
}

// What the icon's handlers were given, from the icon's thread.
class Recorder {
 public:
  // The handlers hold a pointer to this recorder, so it has to outlive the icon.
  TrayIconHandlers handlers() {
    return {[this](const TrayIconEvent& event) {
              std::lock_guard lock(mutex_);
              events_.push_back(event);
            },
            [this](std::string_view id) {
              std::lock_guard lock(mutex_);
              items_.emplace_back(id);
            }};
  }
  std::vector<TrayIconEvent> events() {
    // Returns a copy made under the lock, so the caller can compare it while more events arrive.
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::string> items() {
    std::lock_guard lock(mutex_);
    return items_;
  }

 private:
  std::mutex mutex_;
  std::vector<TrayIconEvent> events_;
  std::vector<std::string> items_;
};

}  // namespace tolvane::platform::test
