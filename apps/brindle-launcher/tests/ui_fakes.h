#pragma once
// Small honest stand-ins for the frame pump's and the tray-only loop's tests: a UI that counts its
// logic steps and keeps settings, and a tray icon that keeps what it was told.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/tray_icon.h"
#include "ui/settings/settings.h"
#include "ui_host.h"

namespace tolvane::launcher::testing {

class CountingUi final : public UiApp {
 public:
  void update_frame(RepaintScheduler& context) override {
    ++updates;
    if (on_update) on_update(*this);
    if (repaint_delay) context.request_repaint(*repaint_delay);
  }
  void show_frame(ui::Gui*) override {}
  bool job_running() const override { return job; }
  bool close_to_tray() const override { return state.close_to_tray; }
  ui::Settings* settings() override { return &state; }
  void request_refresh() override { ++refreshes; }
  std::size_t updates_available() const override { return updates_shown; }
  void show_notice(Notice notice) override { notices.push_back(notice.text()); }

  int updates = 0;
  int refreshes = 0;
  bool job = false;
  std::size_t updates_shown = 0;
  std::vector<std::string> notices;  // what show_notice was told, in the current language
  std::optional<std::chrono::milliseconds> repaint_delay = std::chrono::milliseconds(60'000);  // none: no repaint asked
  ui::Settings state = ui::default_settings();
  std::function<void(CountingUi&)> on_update;
};

class RecordingTrayIcon final : public platform::TrayIcon {
 public:
  Result<void> set_tooltip(std::string_view text) override {
    tooltips.emplace_back(text);
    return {};
  }
  Result<void> set_item_text(std::string_view item_id, std::string_view text) override {
    item_texts[std::string(item_id)] = std::string(text);
    ++item_updates;
    return {};
  }
  std::vector<std::string> tooltips;
  std::map<std::string, std::string> item_texts;
  int item_updates = 0;
};

}  // namespace tolvane::launcher::testing
