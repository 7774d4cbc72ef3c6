#pragma once
// The log targets of the engine, one per module that logs. Tests and log filters match these
// texts, so each is written here once.

#include <string_view>

namespace tolvane::native::log_targets {

inline constexpr std::string_view kBackend = "brindle_launcher_native::backend";
inline constexpr std::string_view kFeedThrottle = "brindle_launcher_native::feed_throttle";
inline constexpr std::string_view kHttp = "brindle_launcher_native::http";
inline constexpr std::string_view kInstall = "brindle_launcher_native::install";
inline constexpr std::string_view kKesChannel = "brindle_launcher_native::kes_channel";
inline constexpr std::string_view kProcess = "brindle_launcher_native::process";
inline constexpr std::string_view kProxy = "brindle_launcher_native::proxy";
inline constexpr std::string_view kScreenshots = "brindle_launcher_native::screenshots";
inline constexpr std::string_view kSelfUpdate = "brindle_launcher_native::self_update";
inline constexpr std::string_view kSingleInstance = "brindle_launcher_native::single_instance";
inline constexpr std::string_view kSource = "brindle_launcher_native::source";
inline constexpr std::string_view kStore = "brindle_launcher_native::store";

}  // namespace tolvane::native::log_targets
