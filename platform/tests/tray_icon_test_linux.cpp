/*
 * Runs the tray icon against a private D-Bus session with a fake watcher and a client that plays
 * the panel. A test creates the icon, asks the watcher for the bus name it registered, then reads
 * properties or sends clicks to that name through the client. What the icon reports back lands in
 * the recorder from another thread, so tests wait for the expected number of entries before they
 * compare them. The last test leaves the watcher out to see the creation fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/fake_tray_desktop_linux.h"
#include "testsupport/private_bus_linux.h"
#include "testsupport/wait.h"
#include "tray_test_setup.h"

namespace tolvane::platform {
namespace {

using test::Recorder;
using test::sample_setup;

using testsupport::TrayHostMenuEntry;

// A private session bus with a watcher, and the panel's client.
class TrayIconOnBus : public ::testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so the tests can rely on a running
  // bus.
  void SetUp() override {
    ASSERT_TRUE(bus_.ready()) << "dbus-daemon did not start";
    ASSERT_TRUE(watcher_.ready());
    ASSERT_TRUE(host_.ready());
  }

  // The bus name the icon registered with the watcher.
  std::string registered_service() {
    std::vector<std::string> items = watcher_.items();
    // None or several registrations give an empty name, so a test never talks to an item picked by
    // chance.
    return items.size() == 1 ? items.front() : std::string();
  }

  // Declared first because the watcher and the client take its address when they are built; being
  // destroyed in reverse order, they are also gone before the bus is.
  testsupport::PrivateSessionBus bus_;
  testsupport::FakeStatusNotifierWatcher watcher_{bus_.address()};
  testsupport::TrayHostClient host_{bus_.address()};
  Recorder recorder_;
};

TEST_F(TrayIconOnBus, RegistersAnItemWhoseMenuOpensOnRightClickOnly) {
  auto icon = TrayIcon::create(sample_setup(), recorder_.handlers());
  ASSERT_TRUE(icon) << icon.error();
  const std::string service = registered_service();
  ASSERT_FALSE(service.empty());
  // A search with rfind from position 0 can only match at the start, so this is a prefix check;
  // the rest of the name may vary.
  EXPECT_EQ(service.rfind("org.kde.StatusNotifierItem-", 0), 0U) << service;

  EXPECT_EQ(host_.item_property(service, "Id").value(), "com.kesmark.tolvane");
  EXPECT_EQ(host_.item_property(service, "Title").value(), "Tolvane");
  EXPECT_EQ(host_.item_property(service, "Status").value(), "Active");
  // With "true" a panel would open the menu on a left click too, instead of calling Activate.
  EXPECT_EQ(host_.item_property(service, "ItemIsMenu").value(), "false");
  EXPECT_EQ(host_.item_property(service, "Menu").value(), "/MenuBar");
  EXPECT_EQ(host_.tooltip(service).value(), "Tolvane");
  // Width 2, height 1 and 2 * 1 * 4 = 8 bytes of pixels.
  EXPECT_EQ(host_.icon_pixmap_shape(service).value(), (std::vector<std::uint64_t>{2, 1, 8}));
}

TEST_F(TrayIconOnBus, MenuListsTheItemsInOrderAndReportsClicks) {
  auto icon = TrayIcon::create(sample_setup(), recorder_.handlers());
  ASSERT_TRUE(icon) << icon.error();
  const std::string service = registered_service();
  auto menu = host_.menu(service);
  ASSERT_TRUE(menu) << menu.error();
  // A literal "_" is doubled: dbusmenu takes a single one for an access-key mark.
  EXPECT_EQ(*menu, (std::vector<TrayHostMenuEntry>{{1, "", "Show Tolvane", true},
                                                   {2, "", "Check__for Updates", true},
                                                   {3, "separator", "", false},
                                                   {4, "", "Quit Tolvane", true}}));

  // Clicks the entries 1, 2 and 4; the separator has a type and is left for the check below.
  for (const TrayHostMenuEntry& entry : *menu) {
    if (entry.type.empty()) {
      ASSERT_TRUE(host_.click(service, entry.id));
    }
  }
  EXPECT_TRUE(host_.click(service, 3));  // a separator takes the event and does nothing
  // No entry has the id 9, so the call itself fails instead of being ignored.
  EXPECT_FALSE(host_.click(service, 9));
  // The click calls can return before the handler has run on the icon's thread.
  ASSERT_TRUE(testsupport::wait_until([&] { return recorder_.items().size() >= 3; }));
  EXPECT_EQ(recorder_.items(), (std::vector<std::string>{"show", "check", "quit"}));
  EXPECT_TRUE(recorder_.events().empty());
}

TEST_F(TrayIconOnBus, ReportsEachClickOnTheIconAsTheReleaseOfItsButton) {
  auto icon = TrayIcon::create(sample_setup(), recorder_.handlers());
  ASSERT_TRUE(icon) << icon.error();
  const std::string service = registered_service();
  // These calls stand for a finished click and carry no press, so one event with the state Up is
  // expected for each: left, middle and right in this order.
  ASSERT_TRUE(host_.call_item(service, "Activate"));
  ASSERT_TRUE(host_.call_item(service, "SecondaryActivate"));
  ASSERT_TRUE(host_.call_item(service, "ContextMenu"));
  ASSERT_TRUE(testsupport::wait_until([&] { return recorder_.events().size() >= 3; }));
  using Kind = TrayEventKind;
  EXPECT_EQ(recorder_.events(), (std::vector<TrayIconEvent>{{Kind::Click, TrayButton::Left, TrayButtonState::Up},
                                                            {Kind::Click, TrayButton::Middle, TrayButtonState::Up},
                                                            {Kind::Click, TrayButton::Right, TrayButtonState::Up}}));
  EXPECT_TRUE(recorder_.items().empty());
}

TEST_F(TrayIconOnBus, TooltipAndMenuTextsChange) {
  auto icon = TrayIcon::create(sample_setup(), recorder_.handlers());
  ASSERT_TRUE(icon) << icon.error();
  const std::string service = registered_service();
  // Receives the revision that dbusmenu gives a layout, read before the texts change.
  std::uint32_t before = 0;
  ASSERT_TRUE(host_.menu(service, &before));

  // The bytes C2 B7 are the UTF-8 form of a middle dot, so text beyond ASCII has to pass over the
  // bus unchanged.
  ASSERT_TRUE((*icon)->set_tooltip("Tolvane \xC2\xB7 2 updates available"));
  ASSERT_TRUE((*icon)->set_item_text("quit", "Tolvane beenden"));
  const Result<void> unknown = (*icon)->set_item_text("nothing", "x");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "the tray menu has no item \"nothing\"");

  EXPECT_EQ(host_.tooltip(service).value(), "Tolvane \xC2\xB7 2 updates available");
  std::uint32_t after = 0;
  auto menu = host_.menu(service, &after);
  ASSERT_TRUE(menu) << menu.error();
  EXPECT_EQ(menu->back().label, "Tolvane beenden");
  // A panel may keep the menu it has read; a higher revision tells it that its copy is out of
  // date.
  EXPECT_GT(after, before);
}

TEST_F(TrayIconOnBus, RemovingTheIconLeavesTheBus) {
  std::string service;
  {
    auto icon = TrayIcon::create(sample_setup(), recorder_.handlers());
    ASSERT_TRUE(icon) << icon.error();
    // Kept outside the block so that the same name can be asked again after the icon is destroyed.
    service = registered_service();
    ASSERT_TRUE(host_.item_property(service, "Id"));
  }
  EXPECT_FALSE(host_.item_property(service, "Id"));
}

TEST(TrayIcon, WithoutAWatcherThereIsNoIcon) {
  testsupport::PrivateSessionBus bus;
  ASSERT_TRUE(bus.ready()) << "dbus-daemon did not start";
  Recorder recorder;
  auto icon = TrayIcon::create(sample_setup(), recorder.handlers());
  ASSERT_FALSE(icon);
  // Only the fixed start of the message is compared; the detail in the brackets is left open.
  EXPECT_EQ(icon.error().rfind("the desktop has no StatusNotifierWatcher (", 0), 0U) << icon.error();
}

}  // namespace
}  // namespace tolvane::platform
