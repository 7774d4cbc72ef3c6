/*
 * Runs build_tray against a fake icon facility, so neither a desktop nor a real icon is needed.
 * The factory passed in records the setup and the handlers build_tray gives it; the tests then
 * call those handlers as the platform would and read the results from the tray's message channel
 * and a wake counter. The error path uses the same fake with an error set. A last test decodes the
 * embedded image and checks single pixels.
 */
#include "tray.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "testsupport/log_capture.h"

namespace tolvane::launcher {
namespace {

using platform::TrayButton;
using platform::TrayButtonState;
using platform::TrayEventKind;

// A tray icon that keeps what it was told.
class FakeTrayIcon final : public platform::TrayIcon {
 public:
  Result<void> set_tooltip(std::string_view) override { return {}; }
  Result<void> set_item_text(std::string_view, std::string_view) override { return {}; }
};

// The icon facility as build_tray sees it: it hands back what it was asked for, or an error.
struct FakeFacility {
  // When set, the factory returns this text as its error instead of an icon; setup and handlers
  // are recorded either way.
  std::optional<std::string> error;
  std::optional<platform::TrayIconSetup> setup;
  platform::TrayIconHandlers handlers;

  TrayIconFactory factory() {
    // Captures this, so the facility has to outlive every use of the factory.
    return [this](platform::TrayIconSetup given,
                  platform::TrayIconHandlers given_handlers) -> Result<std::unique_ptr<platform::TrayIcon>> {
      setup = std::move(given);
      handlers = std::move(given_handlers);
      if (error) return make_error(*error);
      return std::unique_ptr<platform::TrayIcon>(std::make_unique<FakeTrayIcon>());
    };
  }
};

struct Wakes {
  // Declared before slot, whose initialiser copies this pointer; the callback then shares
  // ownership of the counter.
  std::shared_ptr<std::atomic<int>> count = std::make_shared<std::atomic<int>>(0);
  TraySlot slot{[count = count] { ++*count; }};
};

TEST(BuildTray, MakesTheIconAndWiresItsHandlersToTheMessageChannel) {
  FakeFacility facility;
  TrayHost tray;
  PlatformHooks hooks;
  Wakes wakes;
  build_tray(tray, hooks, wakes.slot, facility.factory());

  EXPECT_TRUE(tray.tray_built);
  EXPECT_TRUE(hooks.has_tray);
  ASSERT_TRUE(tray.quit_slot);
  EXPECT_EQ(tray.quit_slot->quit_pending, wakes.slot.quit_pending);
  ASSERT_TRUE(tray.parts);
  EXPECT_NE(tray.parts->tray_icon, nullptr);
  EXPECT_EQ(tray.parts->menu_texts.size(), 6U);
  EXPECT_EQ(tray.parts->menu_language, "");
  EXPECT_EQ(tray.parts->last_tooltip, "");

  ASSERT_TRUE(facility.setup);
  const platform::TrayIconSetup& setup = *facility.setup;
  EXPECT_EQ(setup.app_id, "com.kesmark.tolvane");
  EXPECT_EQ(setup.title, "Tolvane");
  EXPECT_EQ(setup.tooltip, "Tolvane");
  EXPECT_EQ(setup.image.width, 64U);
  EXPECT_EQ(setup.image.height, 64U);
  // The expected menu is computed from the same profile and language, so a change of labels does
  // not break this check.
  EXPECT_EQ(setup.menu, tray_menu(*model::active_profile(), ui::current_language()).items);

  // A press and its release together give a single Toggle, so the four handler calls here end as
  // three messages and three wakes.
  facility.handlers.on_icon_event({TrayEventKind::Click, TrayButton::Left, TrayButtonState::Down});
  facility.handlers.on_icon_event({TrayEventKind::Click, TrayButton::Left, TrayButtonState::Up});
  facility.handlers.on_menu_item("visit-site");
  facility.handlers.on_menu_item("show");
  EXPECT_EQ(tray.parts->tray_messages.take_all(),
            (std::vector<TrayMessage>{{TrayMessageKind::Toggle, {}},
                                      {TrayMessageKind::OpenUrl, model::active_profile()->site_url},
                                      {TrayMessageKind::Show, {}}}));
  EXPECT_EQ(*wakes.count, 3);
}

TEST(BuildTray, WithoutAnIconTheRunHasNoTray) {
  testsupport::LogCapture log;
  FakeFacility facility;
  facility.error = "the desktop has no StatusNotifierWatcher (no watcher)";
  TrayHost tray;
  PlatformHooks hooks;
  Wakes wakes;
  build_tray(tray, hooks, wakes.slot, facility.factory());

  // tray_built is set even though no icon came; parts and has_tray are what tell whether there is
  // one.
  EXPECT_TRUE(tray.tray_built);
  EXPECT_TRUE(tray.quit_slot);
  EXPECT_FALSE(tray.parts);
  EXPECT_FALSE(hooks.has_tray);
  EXPECT_FALSE(hooks.tray_available());
  EXPECT_EQ(log.messages("tolvane"),
            std::vector<std::string>{"no tray icon: the desktop has no StatusNotifierWatcher (no watcher)"});
  ASSERT_EQ(log.lines().size(), 1U);
  EXPECT_EQ(log.lines()[0].level, platform::LogLevel::Warn);
}

TEST(BuildTray, TheEmbeddedIconIsTheLaunchersMark) {
  Result<RgbaImage> image = tray_icon_image();
  ASSERT_TRUE(image) << image.error();
  // Guards the raw indexing below: 64 * 64 * 4 is 16384 bytes.
  ASSERT_EQ(image->rgba.size(), 64U * 64U * 4U);
  const auto pixel = [&](std::size_t x, std::size_t y) {
    // Rows lie one after another, four bytes a pixel: (20, 20) starts at (20 * 64 + 20) * 4 =
    // 5200.
    const std::uint8_t* p = &image->rgba[(y * 64 + x) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(pixel(0, 0)[3], 0) << "rounded corners are clear";
  EXPECT_EQ(pixel(32, 8), (std::vector<int>{0x23, 0x70, 0xB4, 255})) << "the blue ground";
  EXPECT_EQ(pixel(20, 20), (std::vector<int>{255, 255, 255, 255})) << "a white tile";
}

}  // namespace
}  // namespace tolvane::launcher
