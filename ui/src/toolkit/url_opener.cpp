#include "ui/toolkit/url_opener.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "log_target.h"
#include "platform/log.h"
#include "platform/shell.h"

namespace tolvane::ui {

namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char lower, char c) { return std::tolower(static_cast<unsigned char>(c)) == lower; });
}

// A shortened, printable form of a refused address for the log.
std::string loggable(std::string_view url) {
  constexpr std::size_t kLimit = 200;
  std::string out;
  for (const char c : url.substr(0, kLimit)) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  if (url.size() > kLimit) out += "...";
  return out;
}

}  // namespace

bool is_web_address(std::string_view url) {
  std::string_view rest;
  if (starts_with_ignoring_case(url, "https://")) {
    rest = url.substr(8);
  } else if (starts_with_ignoring_case(url, "http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
  });
  if (!clean) return false;
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  if (!host.empty() && host.front() == '[') {
    const auto close = host.find(']');
    if (close == std::string_view::npos) return false;
    host = host.substr(1, close - 1);
  } else if (const auto colon = host.find(':'); colon != std::string_view::npos) {
    host = host.substr(0, colon);
  }
  return !host.empty();
}

UrlOpener::UrlOpener(Open open) : open_(std::move(open)) {
  if (!open_) open_ = [](std::string_view url) { return platform::open_for_user(url); };
}

bool UrlOpener::open(std::string_view url) const {
  if (!is_web_address(url)) {
    platform::log(platform::LogLevel::Warn, kToolkitLogTarget, "refused to open a link that is not a web address: " + loggable(url));
    return false;
  }
  const Result<void> opened = open_(url);
  if (!opened) {
    platform::log(platform::LogLevel::Warn, kToolkitLogTarget, "couldn't open " + loggable(url) + ": " + opened.error());
    return false;
  }
  return true;
}

}  // namespace tolvane::ui
