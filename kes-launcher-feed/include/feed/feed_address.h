#pragma once
// Where the download channel lives and which addresses the launcher fetches from: the address
// policy, relative paths under a channel base, the three locations of a channel, and the two
// environment switches TOLVANE_FEED and TOLVANE_ALLOW_UNSIGNED (read anew at every call).

#include <optional>
#include <string>
#include <string_view>

#include "feed/feed_error.h"
#include "feed/url.h"
#include "model/path_rules.h"
#include "platform/environment.h"

namespace tolvane::feed {

inline constexpr std::string_view kFeedVariable = "TOLVANE_FEED";
inline constexpr std::string_view kAllowUnsignedVariable = "TOLVANE_ALLOW_UNSIGNED";

// The index's place below a channel base.
inline constexpr std::string_view kChannelIndexPath = "channel/beta/index.json";

// The locations of one signed channel.
struct ChannelFeed {
  std::string base;  // relative paths of the index are joined to it
  std::string index_url;
  std::string signature_url;  // index_url followed by ".sig"

  friend bool operator==(const ChannelFeed&, const ChannelFeed&) = default;
};

// The built-in channel base: https on the maker's download host, no path.
std::string builtin_channel_base();

// The feed address policy: an absolute https address with a host, or http on "localhost",
// "127.0.0.1" or "[::1]"; any port; no user name, password, query or fragment. InvalidUrl otherwise.
Result<Url, FeedError> parse_feed_url(std::string_view text);

// 1 to 2048 bytes of ASCII letters, digits, "-", ".", "_" and "/" whose "/"-separated segments
// are all non-empty and none is "." or "..": a path that stays below its base.
using model::is_safe_relative_path;

// The base without its trailing "/", then "/" and the relative path. InvalidUrl unless the path
// is safe and the base passes the feed address policy.
Result<std::string, FeedError> join_url(std::string_view base, std::string_view relative);

// The safe relative path an artifact reference stands for: a safe relative path as it is, or the
// path of an absolute address that passes the policy, written plainly (no "#", "%", "?", "\" and
// no dot segments), without its leading "/". The host is not compared with anything.
Result<std::string, FeedError> resolve_artifact_url(std::string_view reference);

// The channel at a base address (the built-in one when none is given); a base that already ends
// with the index path counts as the bare base.
Result<ChannelFeed, FeedError> channel_feed_urls(std::optional<std::string_view> base);

// The channel named by TOLVANE_FEED when it is set (even empty, which fails), else the built-in one.
Result<ChannelFeed, FeedError> channel_feed_from_env(
    const platform::EnvironmentLookup& environment = platform::environment_variable);

// The channel of an index address named by a product source: the address must pass
// validate_repository_url; the base is the text before its last "/channel/", or the address's
// origin when its path has none.
Result<ChannelFeed, FeedError> channel_feed_from_index_url(std::string_view index_url, bool allow_loopback_http);

// True exactly when TOLVANE_ALLOW_UNSIGNED is "1" (no trimming).
bool allow_unsigned_from_env(const platform::EnvironmentLookup& environment = platform::environment_variable);

// The policy for repository, icon, page, channel and catalog addresses: at most 2048 bytes, no
// space, control character, Unicode white space or backslash, https with a host (http only on
// the loopback hosts, and only with the flag), no user name, password, query or fragment.
bool validate_repository_url(std::string_view text, bool allow_loopback_http);

}  // namespace tolvane::feed
