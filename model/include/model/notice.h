#pragma once
// Announcements and alerts of the release-information feed, and app renames, as shown to the user.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/release_info.h"

namespace tolvane::model {

// One notice. Its kind is the first part of `id` ("announcement", "alert" or "rename").
struct Notice {
  // kind ":" raw created_at ":" trimmed title in full; stable across refreshes, so dismissals
  // are remembered by it
  std::string id;
  std::string title;                       // trimmed, at most 200 bytes plus "…"
  std::string body;                        // trimmed, at most 4000 bytes plus "…"
  std::optional<std::string> link;         // an http or https address
  std::optional<std::int64_t> created_at;  // Unix seconds

  friend bool operator==(const Notice&, const Notice&) = default;
};

// The notice of the given kind ("announcement" or "alert"), or none when its title and body are
// both blank. A link that is not an http(s) address of at most 2000 bytes without white space is
// left out.
std::optional<Notice> notice_from_raw(RawNotice raw, std::string_view kind);

}  // namespace tolvane::model
