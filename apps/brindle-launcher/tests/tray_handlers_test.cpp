/*
 * Checks what a click on the tray icon and a choice in its menu turn into: a TrayMessage in the
 * receiver's queue and one wake-up of the UI through the slot. The tests call the handlers
 * directly with a counting slot, then read the queue and the counter. Quit also raises the slot's
 * quit_pending flag and starts a watchdog, which ends the process if the flag is still up when its
 * delay runs out. A counting exit action stands in for that ending, except in the death test,
 * which lets a child process really exit.
 */
#include "tray_handlers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "testsupport/log_capture.h"
#include "testsupport/wait.h"

namespace tolvane::launcher {
namespace {

using namespace std::chrono_literals;
using platform::TrayButton;
using platform::TrayButtonState;
using platform::TrayEventKind;
using platform::TrayIconEvent;

// A TraySlot that counts its wake-ups; the counter outlives detached watchdog threads.
struct CountingSlot {
  // Must stay declared before slot: members are initialised in order, and slot's initialiser
  // copies this pointer into its lambda.
  std::shared_ptr<std::atomic<int>> wakes = std::make_shared<std::atomic<int>>(0);
  TraySlot slot{[wakes = wakes] { ++*wakes; }};
};

// A watchdog that counts its forced exits instead of ending the test.
struct CountingWatchdog {
  std::shared_ptr<std::atomic<int>> exits = std::make_shared<std::atomic<int>>(0);
  // The action holds its own share of the counter, so a watchdog that fires after this object is
  // gone still counts into live memory.
  QuitWatchdog watchdog(std::chrono::milliseconds delay) const {
    return {delay, [exits = exits] { ++*exits; }};
  }
};

// A left click arrives as Down and then Up. Acting on Up alone gives one toggle per click, where
// acting on both would show the window and hide it again. The later rows keep Left and Up and
// change the kind, so the kind has to be checked too.
TEST(TrayClickHandler, OnlyTheReleaseOfALeftClickToggles) {
  struct Case {
    TrayIconEvent event;
    bool toggles;
  };
  const Case cases[] = {
      {{TrayEventKind::Click, TrayButton::Left, TrayButtonState::Up}, true},
      {{TrayEventKind::Click, TrayButton::Left, TrayButtonState::Down}, false},
      {{TrayEventKind::Click, TrayButton::Right, TrayButtonState::Up}, false},
      {{TrayEventKind::Click, TrayButton::Middle, TrayButtonState::Up}, false},
      {{TrayEventKind::DoubleClick, TrayButton::Left, TrayButtonState::Up}, false},
      {{TrayEventKind::Enter, TrayButton::Left, TrayButtonState::Up}, false},
      {{TrayEventKind::Move, TrayButton::Left, TrayButtonState::Up}, false},
      {{TrayEventKind::Leave, TrayButton::Left, TrayButtonState::Up}, false},
  };
  for (const Case& c : cases) {
    TrayMessageReceiver messages;
    CountingSlot slot;
    TrayClickHandler(messages.sender(), slot.slot)(c.event);
    const auto expected =
        c.toggles ? std::vector<TrayMessage>{{TrayMessageKind::Toggle, {}}} : std::vector<TrayMessage>{};
    EXPECT_EQ(messages.take_all(), expected) << static_cast<int>(c.event.kind) << static_cast<int>(c.event.button);
    // An ignored event must not wake the UI either, or each mouse move over the icon would cost a
    // turn.
    EXPECT_EQ(*slot.wakes, c.toggles ? 1 : 0);
  }
}

// The handler finds the URL for a link item by its id in this list, so an id missing here is
// unknown to it even if another menu has it.
const std::vector<TrayLinkItem> kLinks = {{"visit-site", "https://site.example/"},
                                          {"community", "https://community.example/"}};

TEST(TrayMenuHandler, EachItemSendsItsMessageAndWakesTheUi) {
  struct Case {
    const char* id;
    TrayMessage message;
  };
  const Case cases[] = {
      {"show", {TrayMessageKind::Show, {}}},
      {"check-for-updates", {TrayMessageKind::CheckForUpdates, {}}},
      {"visit-site", {TrayMessageKind::OpenUrl, "https://site.example/"}},
      {"community", {TrayMessageKind::OpenUrl, "https://community.example/"}},
  };
  for (const Case& c : cases) {
    TrayMessageReceiver messages;
    CountingSlot slot;
    TrayMenuHandler(messages.sender(), kLinks, slot.slot)(c.id);
    EXPECT_EQ(messages.take_all(), std::vector<TrayMessage>{c.message}) << c.id;
    EXPECT_EQ(*slot.wakes, 1) << c.id;
    // A raised flag means a quit is waiting for its answer, so items other than quit must leave it
    // down.
    EXPECT_FALSE(*slot.slot.quit_pending) << c.id;
  }
}

TEST(TrayMenuHandler, AnUnknownItemDoesNothing) {
  TrayMessageReceiver messages;
  CountingSlot slot;
  const TrayMenuHandler handler(messages.sender(), kLinks, slot.slot);
  handler("source-repository");  // not in this menu's link list
  // Ids are compared with their case, so this is not the "show" item.
  handler("Show");
  handler("");
  EXPECT_TRUE(messages.take_all().empty());
  EXPECT_EQ(*slot.wakes, 0);
}

TEST(TrayMenuHandler, SendsToAGoneReceiverWithoutHarm) {
  CountingSlot slot;
  // The temporary receiver is destroyed at the end of this statement, which leaves a sender with
  // nobody to read from it.
  TrayMessageSender sender = TrayMessageReceiver().sender();
  EXPECT_FALSE(sender.send({TrayMessageKind::Show, {}}));
  TrayMenuHandler(sender, kLinks, slot.slot)("show");
  // The wake-up does not depend on the send having succeeded.
  EXPECT_EQ(*slot.wakes, 1);
}

TEST(TrayMenuHandler, QuitTakenByTheUiEndsTheWatchdogQuietly) {
  testsupport::LogCapture log;
  TrayMessageReceiver messages;
  CountingSlot slot;
  CountingWatchdog watchdog;
  // The checks up to the exchange below have to finish within these 300 ms, or the watchdog fires
  // first.
  TrayMenuHandler(messages.sender(), kLinks, slot.slot, watchdog.watchdog(300ms))("quit");
  EXPECT_TRUE(*slot.slot.quit_pending);
  EXPECT_EQ(messages.take_all(), (std::vector<TrayMessage>{{TrayMessageKind::Quit, {}}}));
  EXPECT_EQ(*slot.wakes, 1);
  // What the frame pump does when it takes the Quit.
  EXPECT_TRUE(slot.slot.quit_pending->exchange(false));
  // Twice the watchdog's delay, so it has looked at the lowered flag before the exits are counted.
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(*watchdog.exits, 0);
  EXPECT_TRUE(log.messages("tolvane").empty());
}

TEST(TrayMenuHandler, QuitThatTheUiDoesNotTakeEndsTheProcess) {
  testsupport::LogCapture log;
  TrayMessageReceiver messages;
  CountingSlot slot;
  CountingWatchdog watchdog;
  TrayMenuHandler(messages.sender(), kLinks, slot.slot, watchdog.watchdog(50ms))("quit");
  // The exit is counted on the watchdog's thread, so the test polls for it. The checks below run
  // as soon as the count is 1, which means the flag must be lowered and the line logged before the
  // exit action is called.
  ASSERT_TRUE(testsupport::wait_until([&] { return *watchdog.exits == 1; }));
  EXPECT_FALSE(*slot.slot.quit_pending);
  EXPECT_EQ(log.messages("tolvane"),
            std::vector<std::string>{"the window did not answer a quit from the tray: exiting"});
}

TEST(QuitWatchdogDeathTest, EndsTheProcessWithExitCodeZero) {
  // This style runs the child from a fresh start of the test program instead of a bare fork, which
  // matters once other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TraySlot slot{[] {}};
  // Raised by hand because quit_watchdog is called here without the menu handler that normally
  // does it.
  slot.quit_pending->store(true);
  EXPECT_EXIT(quit_watchdog(slot, QuitWatchdog{10ms, {}}), ::testing::ExitedWithCode(0),
              "the window did not answer a quit from the tray: exiting");
}

}  // namespace
}  // namespace tolvane::launcher
