#include "program_parts.h"

#include <cstdio>
#include <cstdlib>

#include "backend_pump.h"
#include "logging_files.h"
#include "native/backend/backend_startup.h"
#include "model/brand_profile.h"
#include "base/utf8.h"
#include "base/trim.h"
#include "base/ascii.h"
#include "platform/panic.h"
#include "settings_file.h"
#include "ui/i18n/language.h"
#include "window_icon.h"

namespace tolvane::launcher {

std::optional<bool> adapter_preference(const platform::EnvironmentLookup& environment) {
  if (environment(kRendererBackendVariable)) return std::nullopt;
  const std::optional<std::string> power = environment(kRendererPowerVariable);
  return power && *power == "low-power";
}

std::uint16_t instance_port(const platform::EnvironmentLookup& environment) {
  const std::optional<std::string> text = environment(kInstancePortVariable);
  if (!text || text->empty() || text->size() > 5 || !is_ascii_digits(*text)) return native::kInstancePort;
  const unsigned long port = std::stoul(*text);
  return port >= 1 && port <= 65535 ? static_cast<std::uint16_t>(port) : native::kInstancePort;
}

ProgramParts program_parts() {
  ProgramParts parts;
  parts.set_base_profile = [] { return native::set_base_profile(native::builtin_profile()); };
  parts.install_logging = [] { return install_logging(platform::environment_variable); };
  parts.install_panic_hook = [] { platform::set_panic_hook(panic_hook); };
  parts.spawn_locale_probe = [] { ui::spawn_locale_probe(); };
  parts.write_stdout = [](std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  };
  parts.acquire_single_instance = [](std::shared_ptr<native::WakeSlot> wake) {
    native::InstanceLink link;
    link.port = instance_port(platform::environment_variable);
    return native::acquire_single_instance(std::move(wake), link);
  };
  parts.user_dirs = [] { return native::user_dirs(); };
  parts.set_up_log_file = [](LoggerState& state, const native::UserDirs& dirs) { return set_up_log_file(state, dirs); };
  parts.settings_path = [] { return settings_path(); };
  parts.start_backend = [](std::shared_ptr<const native::EventQueue::Repaint> repaint) {
    native::BackendStartup startup;
    startup.repaint = std::move(repaint);
    return native::start_backend(std::move(startup));
  };
  parts.new_launcher_app = [](RunContext&, std::unique_ptr<native::Backend> backend) -> std::unique_ptr<UiApp> {
    return std::make_unique<BackendPump>(std::move(backend));
  };
  parts.window_icon = [] { return window_icon(); };
  parts.adapter_preference = [] { return adapter_preference(platform::environment_variable); };
  parts.framework = glfw_window_framework();
  return parts;
}

}  // namespace tolvane::launcher
