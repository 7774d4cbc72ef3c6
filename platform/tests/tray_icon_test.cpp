/*
 * Spoils a valid setup in one way at a time and checks that TrayIcon::create returns the exact
 * error text. No desktop is prepared here, so the refusal has to come from the setup alone.
 */
#include <gtest/gtest.h>

#include "tray_test_setup.h"

namespace tolvane::platform {
namespace {

using test::sample_setup;

TEST(TrayIcon, RefusesAMalformedSetupBeforeTouchingTheDesktop) {
  struct Case {
    const char* what;
    void (*spoil)(TrayIconSetup&);
    const char* error;
  };
  // The sample image has 2 by 1 pixels, 8 bytes, so pop_back leaves 7; "show" is already the id of
  // the sample's first item.
  const Case cases[] = {
      {"empty image", [](TrayIconSetup& s) { s.image = {}; }, "the icon image is empty"},
      {"short pixels", [](TrayIconSetup& s) { s.image.rgba.pop_back(); },
       "the icon image's pixels do not match its size"},
      {"item without id", [](TrayIconSetup& s) { s.menu.push_back(TrayMenuItem::item("", "x")); },
       "a menu item has no id"},
      {"shared id", [](TrayIconSetup& s) { s.menu.push_back(TrayMenuItem::item("show", "again")); },
       "two menu items share the id \"show\""},
  };
  for (const Case& c : cases) {
    // A fresh setup for each case, so that faults do not add up.
    TrayIconSetup setup = sample_setup();
    c.spoil(setup);
    auto icon = TrayIcon::create(setup, {});
    ASSERT_FALSE(icon) << c.what;
    EXPECT_EQ(icon.error(), c.error) << c.what;
  }
}

}  // namespace
}  // namespace tolvane::platform
