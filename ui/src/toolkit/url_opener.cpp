/*
 * Opens links for the user, but only those that pass the web address check. The opening itself is
 * a replaceable function, with the platform's own as the default. A refused address and a failed
 * opening both log a warning and return false.
 */
#include "ui/toolkit/url_opener.h"

#include <string>

#include "platform/log.h"
#include "platform/shell.h"
#include "ui/log_targets.h"

namespace tolvane::ui {

namespace {

// A shortened, printable form of a refused address for the log.
std::string loggable(std::string_view url) {
  constexpr std::size_t kLimit = 200;
  std::string out;
  for (const char c : url.substr(0, kLimit)) {
    const auto byte = static_cast<unsigned char>(c);
    // Control characters could break up the log line; bytes above 0x7F pass unchanged.
    out += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  if (url.size() > kLimit) out += "...";
  return out;
}

}  // namespace

UrlOpener::UrlOpener(Open open) : open_(std::move(open)) {
  // An empty function would throw when called, so it is replaced here once.
  if (!open_) open_ = [](std::string_view url) { return platform::open_for_user(url); };
}

bool UrlOpener::open(std::string_view url) const {
  if (!model::is_web_address(url)) {
    platform::log(platform::LogLevel::Warn, log_targets::kToolkit,
                  "refused to open a link that is not a web address: " + loggable(url));
    return false;
  }
  const Result<void> opened = open_(url);
  if (!opened) {
    platform::log(platform::LogLevel::Warn, log_targets::kToolkit,
                  "couldn't open " + loggable(url) + ": " + opened.error());
    return false;
  }
  return true;
}

}  // namespace tolvane::ui
