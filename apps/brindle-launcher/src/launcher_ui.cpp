#include "launcher_ui.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "log_targets.h"
#include "platform/log.h"
#include "ui/app/frame_logic.h"
#include "ui/app/pending_updates.h"
#include "ui/app/refresh_requests.h"
#include "ui/app/toasts.h"
#include "ui/text/embedded_fonts.h"
#include "ui/text/install_fonts.h"
#include "ui/text/script_fonts.h"
#include "ui/toolkit/gui.h"
#include "ui/views/frame/show_frame.h"
#include "window_framework.h"

namespace tolvane::launcher {

LauncherUi::LauncherUi(ui::LauncherApp app, PlatformHooks& hooks)
    : app_(std::move(app)), hooks_(ui_platform_hooks(hooks)) {}

void LauncherUi::update_frame(RepaintScheduler& context) {
  ui::FrameEnvironment frame;
  frame.input_time = run_seconds();
  auto* window = dynamic_cast<WindowControl*>(&context);
  const bool drawn = window != nullptr && window->gui() != nullptr;
  // In a window the toolkit knows the focus; the tray-only loop has none to report.
  if (drawn) frame.focused = window->gui()->viewport().state.focused;
  frame.repaint_after = [&context](double seconds) {
    context.request_repaint(
        std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(std::max(0.0, seconds) * 1000.0))));
  };
  // Before the logic step, which asks for the frame at which the toasts end.
  if (drawn) show_notices(frame.input_time);
  const bool was_refreshing = app_.refresh_running;
  ui::update_frame(app_, frame, hooks_);
  if (app_.refresh_running != was_refreshing) {
    platform::log(platform::LogLevel::Info, log_targets::kProgram,
                  app_.refresh_running ? std::string("refresh started")
                                       : "refresh finished (worst status " + std::to_string(app_.worst_status) + ")");
  }
}

void LauncherUi::show_frame(ui::Gui* gui) {
  if (gui != nullptr) ui::show_frame(app_, *gui, hooks_, window_fonts(*gui));
}

bool LauncherUi::job_running() const {
  return app_.launcher_progress.has_value() ||
         std::any_of(app_.apps.begin(), app_.apps.end(),
                     [](const ui::AppRow& row) { return row.progress.has_value(); });
}

void LauncherUi::window_opened(ui::Gui* gui) {
  if (gui != nullptr) ui::install_fonts(gui->text_engine(), app_.font_language);
  app_.visuals_applied = false;
  app_.applied_theme.reset();
  app_.applied_reduce_motion.reset();
  app_.next_motion_poll = 0.0;
  // The previous window's toasts; the notices given for this one wait for its first frame.
  app_.toasts.clear();
}

void LauncherUi::raw_input(ui::RawInput& input, const ui::WheelScale& scale) {
  ui::raw_input_fixup(app_.system_motion_reduced, scale, input);
}

void LauncherUi::request_refresh() { ui::request_refresh(app_); }

std::size_t LauncherUi::updates_available() const { return ui::count_apps_in_state(app_); }

void LauncherUi::show_notice(Notice notice) { notices_.push_back(std::move(notice)); }

void LauncherUi::show_notices(double now) {
  // Their time runs from the frame that first draws them, however long the window took to come up.
  for (Notice& notice : notices_)
    ui::push_catalog_toast(app_.toasts, now, std::move(notice.english), true, std::move(notice.fields));
  notices_.clear();
}

ui::LauncherSetup window_fonts(ui::Gui& gui) {
  ui::LauncherSetup setup;
  setup.load_cjk_face = [](const ui::LanguageCatalog& language) {
    return ui::load_cjk_fonts(language, ui::inter_font_data()) != nullptr;
  };
  setup.install_fonts = [&gui](const ui::LanguageCatalog* cjk) { ui::install_fonts(gui.text_engine(), cjk); };
  return setup;
}

}  // namespace tolvane::launcher
