#include <gtest/gtest.h>

#include "tray_test_spec.h"

namespace tolvane::platform {
namespace {

using test::sample_spec;

TEST(TrayIcon, RefusesAMalformedSpecBeforeTouchingTheDesktop) {
  struct Case {
    const char* what;
    void (*spoil)(TrayIconSpec&);
    const char* error;
  };
  const Case cases[] = {
      {"empty image", [](TrayIconSpec& s) { s.image = {}; }, "the icon image is empty"},
      {"short pixels", [](TrayIconSpec& s) { s.image.rgba.pop_back(); },
       "the icon image's pixels do not match its size"},
      {"item without id", [](TrayIconSpec& s) { s.menu.push_back(TrayMenuItem::item("", "x")); },
       "a menu item has no id"},
      {"shared id", [](TrayIconSpec& s) { s.menu.push_back(TrayMenuItem::item("show", "again")); },
       "two menu items share the id \"show\""},
  };
  for (const Case& c : cases) {
    TrayIconSpec spec = sample_spec();
    c.spoil(spec);
    auto icon = TrayIcon::create(spec, {});
    ASSERT_FALSE(icon) << c.what;
    EXPECT_EQ(icon.error(), c.error) << c.what;
  }
}

}  // namespace
}  // namespace tolvane::platform
