// The frame pump with a tray: tray messages become window actions in order, the menu texts follow
// the language, the tooltip follows the number of updates, and the quit watchdog's flag is taken.

#include "frame_pump.h"

#include <gtest/gtest.h>

#include <memory>

#include "tray_menu.h"
#include "ui/i18n/language.h"
#include "ui/i18n/translation_catalog.h"
#include "ui_fakes.h"

namespace tolvane::launcher {
namespace {

using testing::CountingUi;
using testing::RecordingTrayIcon;

// Each test starts from a host whose UI and tray icon are fakes. The host owns both fakes, and the
// raw pointers `ui` and `icon` are taken before the moves so that a test can still read their
// counters; they are valid only while the host keeps those objects.
class FramePumpWithTray : public ::testing::Test {
 protected:
  FramePumpWithTray() {
    auto ui = std::make_unique<CountingUi>();
    this->ui = ui.get();
    host.app = std::move(ui);
    auto icon = std::make_unique<RecordingTrayIcon>();
    this->icon = icon.get();
    const TrayMenu menu = tray_menu(*model::active_profile(), ui::kLanguages[0]);
    host.tray.tray_built = true;
    host.tray.quit_slot = TraySlot{[] {}};
    host.tray.parts = TrayParts{TrayMessageReceiver{}, std::move(icon), menu.texts, {}, {}};
    // Taken from the receiver now inside the host, so whatever a test sends here waits until the
    // next `sync_tray`.
    messages = host.tray.parts->tray_messages.sender();
  }
  // The language is global state: without the reset, the switch to German in one test would leak
  // into later ones.
  ~FramePumpWithTray() override { ui::set_language(ui::kLanguages[0]); }

  UiHost host;
  CountingUi* ui = nullptr;
  RecordingTrayIcon* icon = nullptr;
  std::optional<TrayMessageSender> messages;
  RunContext context;
};

// The five expected actions are, in order, Show from the instance request, then Toggle, Show and
// Quit from the tray, then Quit from the UI flag. CheckForUpdates sits between Toggle and Show but
// yields no action, only a refresh.
TEST_F(FramePumpWithTray, MessagesBecomeActionsInArrivalOrderAfterTheInstanceActionAndBeforeTheUiQuit) {
  auto [sender, receiver] = native::make_channel<native::InstanceRequest>();
  host.instance_requests = std::move(receiver);
  sender.send(native::InstanceRequest::Show);
  messages->send({TrayMessageKind::Toggle, {}});
  messages->send({TrayMessageKind::CheckForUpdates, {}});
  messages->send({TrayMessageKind::Show, {}});
  host.tray.quit_slot->quit_pending->store(true);
  messages->send({TrayMessageKind::Quit, {}});
  host.hooks.quit_requested = true;
  EXPECT_EQ(sync_tray(host, context),
            (std::vector<WindowAction>{WindowAction::Show, WindowAction::Toggle, WindowAction::Show, WindowAction::Quit,
                                       WindowAction::Quit}));
  EXPECT_EQ(ui->updates, 1) << "the logic runs first";
  EXPECT_EQ(ui->refreshes, 1) << "Check for Updates starts a refresh and shows nothing";
  EXPECT_FALSE(host.tray.quit_slot->quit_pending->load()) << "the watchdog must see the quit taken";
  // A second call finds the channels drained and the UI's quit already taken, so no request is
  // acted on twice.
  EXPECT_TRUE(sync_tray(host, context).empty());
}

TEST_F(FramePumpWithTray, MenuTextsAreTranslatedOncePerLanguage) {
  sync_tray(host, context);
  EXPECT_EQ(icon->item_updates, 6) << "all six texts on the first call";
  EXPECT_EQ(icon->item_texts["quit"], model::active_profile()->tray_quit);
  sync_tray(host, context);
  EXPECT_EQ(icon->item_updates, 6) << "the same language again sets nothing";
  ui::set_language(*ui::language_by_code("de"));
  sync_tray(host, context);
  // Six texts from the first call plus six for German; the repeated call in between added none.
  EXPECT_EQ(icon->item_updates, 12);
  // A missing German entry turns into "?", so the comparison cannot pass by matching the English
  // text.
  EXPECT_EQ(icon->item_texts["check-for-updates"],
            std::string(ui::tr_in(*ui::language_by_code("de"), "Check for Updates").value_or("?")));
  EXPECT_EQ(host.tray.parts->menu_language, "de");
}

// Five calls leave four tooltips: the counts seen are 0, 1, 1, 5, 0, and the repeated 1 records
// nothing. Going back to 0 restores the bare name, and 1 takes the singular.
TEST_F(FramePumpWithTray, TooltipCountsUpdatesAndIsSetOnlyWhenItChanges) {
  sync_tray(host, context);
  ui->updates_shown = 1;
  sync_tray(host, context);
  sync_tray(host, context);
  ui->updates_shown = 5;
  sync_tray(host, context);
  ui->updates_shown = 0;
  sync_tray(host, context);
  EXPECT_EQ(icon->tooltips, (std::vector<std::string>{"Tolvane", "Tolvane \xC2\xB7 1 update available",
                                                      "Tolvane \xC2\xB7 5 updates available", "Tolvane"}));
}

TEST(FramePumpWithoutTray, InstanceRequestsAndTheUiQuitStillBecomeActions) {
  UiHost host;
  host.app = std::make_unique<CountingUi>();
  auto [sender, receiver] = native::make_channel<native::InstanceRequest>();
  host.instance_requests = std::move(receiver);
  RunContext context;
  sender.send(native::InstanceRequest::Quit);
  host.hooks.quit_requested = true;
  // The two quits come from different sources and are both reported, not merged into one.
  EXPECT_EQ(sync_tray(host, context), (std::vector<WindowAction>{WindowAction::Quit, WindowAction::Quit}));
}

}  // namespace
}  // namespace tolvane::launcher
