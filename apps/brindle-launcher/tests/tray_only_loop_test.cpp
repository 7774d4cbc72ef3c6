// The tray-only loop: what ends it, how it waits, and how it saves the settings.

#include "tray_only_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "program_parts.h"
#include "testsupport/log_capture.h"
#include "testsupport/temp_dir.h"
#include "ui_fakes.h"

namespace tolvane::launcher {
namespace {

using testing::CountingUi;

// Runs the loop on the test's own thread against a host with no window. The tests act from inside
// on_update, which CountingUi calls on each turn with its count of updates so far, and so decide
// in which turn a message arrives or a setting changes.
class TrayOnlyLoop : public ::testing::Test {
 protected:
  TrayOnlyLoop() {
    auto ui = std::make_unique<CountingUi>();
    // A plain pointer kept for the tests, since the host takes ownership on the next line.
    this->ui = ui.get();
    host.app = std::move(ui);
    host.context = std::make_shared<RunContext>();
    host.tray.parts = TrayParts{TrayMessageReceiver{}, std::make_unique<testing::RecordingTrayIcon>(), {}, {}, {}};
    host.tray.quit_slot = TraySlot{[] {}};
    messages = host.tray.parts->tray_messages.sender();
    // The slot holds the one sending end and the fixture the receiving end, so resetting the slot
    // closes the channel.
    auto [sender, receiver] = make_wake_channel();
    slot = std::make_shared<ContextSlot>(std::move(sender));
    wake = std::move(receiver);
  }

  UiHost host;
  CountingUi* ui = nullptr;
  std::optional<TrayMessageSender> messages;
  std::shared_ptr<ContextSlot> slot;
  WakeReceiver wake;
  testsupport::TempDir dir;
};

TEST_F(TrayOnlyLoop, ABurstOfWakeUpsCostsOneTurnAndATrayClickAsksForTheWindow) {
  for (int i = 0; i < 100; ++i) wake_ui(*slot);
  // The toggle is sent without a wake-up of its own, so the second turn has to come from the
  // burst.
  ui->on_update = [this](CountingUi& self) {
    if (self.updates == 2) messages->send({TrayMessageKind::Toggle, {}});
  };
  const auto start = std::chrono::steady_clock::now();
  // True means that the window is wanted, as after Toggle or Show. False means that the program is
  // to end.
  EXPECT_TRUE(run_tray_only(host, wake));
  EXPECT_EQ(ui->updates, 2) << "one turn, then the one the left-over wake-up started";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "it did not wait for the minute";
}

TEST_F(TrayOnlyLoop, ATrayQuitEndsTheLoopAfterSavingChangedSettings) {
  host.settings_path = dir / "storage.txt";
  ui->on_update = [this](CountingUi& self) {
    self.state.close_to_tray = false;
    self.state.last_check = 1'700'000'000;
    // Quit arrives in the same turn as the changes, so the loop must still save after this update
    // and before it returns.
    messages->send({TrayMessageKind::Quit, {}});
  };
  EXPECT_FALSE(run_tray_only(host, wake));
  const std::optional<ui::Settings> stored = stored_settings(*host.settings_path);
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, ui->state);
}

TEST_F(TrayOnlyLoop, AFailedSaveWarnsOnceAndWaitsForItsRetry) {
  // A folder that is a file: every save fails.
  std::ofstream(dir / "blocker") << "x";
  host.settings_path = dir / "blocker" / "storage.txt";
  // Turns follow each other quickly without wake-ups, so all eight fit in before the first retry
  // is due.
  ui->repaint_delay = std::chrono::milliseconds(1);
  ui->on_update = [this](CountingUi& self) {
    // The change in turn 2 fails to save and warns. The one in turn 5 falls into the wait for the
    // retry, so it must neither try the disk nor warn again before Show ends the loop in turn 8.
    if (self.updates == 2) self.state.close_to_tray = !self.state.close_to_tray;
    if (self.updates == 5) self.state.language = "de";
    if (self.updates == 8) messages->send({TrayMessageKind::Show, {}});
  };
  testsupport::LogCapture log;
  EXPECT_TRUE(run_tray_only(host, wake));
  EXPECT_EQ(ui->updates, 8);
  int warnings = 0;
  // Each comparison adds 0 or 1. Only the start of the line is compared, as the reason follows it.
  for (const std::string& line : log.messages("tolvane"))
    warnings += line.rfind("couldn't save the settings: ", 0) == 0;
  // Passes a millisecond apart: the second change waits for the first one's retry.
  EXPECT_EQ(warnings, 1);
  ASSERT_TRUE(host.settings_saver.has_value());
  EXPECT_TRUE(host.settings_saver->retry_at().has_value()) << "still unsaved for the window that opens next";
}

// Nothing asks for a turn, yet the failed save's retry comes; the change is saved once the
// folder can take it, at the latest as the program quits.
TEST_F(TrayOnlyLoop, AFailedSaveIsTriedAgainWithoutAWakeUp) {
  std::ofstream(dir / "blocker") << "x";
  host.settings_path = dir / "blocker" / "storage.txt";
  // With no repaint deadline and no wake-up, the retry's deadline is all that can start a second
  // turn.
  ui->repaint_delay = std::nullopt;
  ui->on_update = [this](CountingUi& self) {
    if (self.updates == 1) self.state.theme = ui::ThemeChoice::Light;
    if (self.updates == 2) {
      // Removed before Quit is sent, so that the save on the way out can create the folder under
      // this name.
      std::filesystem::remove(dir / "blocker");
      messages->send({TrayMessageKind::Quit, {}});
    }
  };
  EXPECT_FALSE(run_tray_only(host, wake));
  EXPECT_EQ(ui->updates, 2) << "the retry's deadline started the second turn";
  const std::optional<ui::Settings> stored = stored_settings(*host.settings_path);
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, ui->state);
}

TEST_F(TrayOnlyLoop, TheRepaintDeadlineStartsTheNextTurnWithoutAWakeUp) {
  // The first turn runs at once and the next two each follow a 20 ms deadline, which makes three
  // updates.
  ui->repaint_delay = std::chrono::milliseconds(20);
  ui->on_update = [this](CountingUi& self) {
    if (self.updates == 3) messages->send({TrayMessageKind::Show, {}});
  };
  EXPECT_TRUE(run_tray_only(host, wake));
  EXPECT_EQ(ui->updates, 3);
}

TEST_F(TrayOnlyLoop, NothingLeftToWakeItEndsTheLoop) {
  ui->repaint_delay = std::nullopt;
  // With the channel closed and no deadline set, a further wait could never end, so the loop
  // returns false after its first turn.
  slot.reset();  // the only sending end
  EXPECT_FALSE(run_tray_only(host, wake));
  EXPECT_EQ(ui->updates, 1);
}

}  // namespace
}  // namespace tolvane::launcher
