#include "model/web_address.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/utf8.h"

namespace tolvane::model {

namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace

bool is_web_address(std::string_view address) {
  std::string_view rest;
  if (starts_with_ignoring_case(address, "https://")) {
    rest = address.substr(8);
  } else if (starts_with_ignoring_case(address, "http://")) {
    rest = address.substr(7);
  } else {
    return false;
  }
  const bool clean = std::none_of(address.begin(), address.end(), [](char c) {
    // char may be signed; without the cast, UTF-8 bytes above 0x7F would be negative and count as
    // control bytes.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
  });
  if (!clean || !is_valid_utf8(address)) return false;
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // The user part ends at the last '@': in "a@b@host:80" the host is "host".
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

}  // namespace tolvane::model
