/*
 * Decides which feed addresses are acceptable and derives the index and signature addresses from a
 * base, an environment variable or a full index address. An accepted address uses https, or http
 * to a loopback host where that is permitted, and carries no credentials, query or fragment.
 * parse_feed_url applies these rules to the parsed address, while join_url and
 * resolve_artifact_url add the checks on relative paths.
 */
#include "feed/feed_address.h"

#include <algorithm>

#include "base/trim.h"
#include "base/utf8.h"
#include "feed/channel_records.h"
#include "model/deployment_addresses.h"
#include "platform/environment.h"

namespace tolvane::feed {

namespace {

constexpr std::size_t kMaxRepositoryUrlBytes = 2048;

// Scheme, host and the parts that must be absent, judged on the normalised address.
bool passes_address_rules(const Url& url, bool allow_loopback_http) {
  const bool scheme_ok =
      url.scheme == "https" || (url.scheme == "http" && allow_loopback_http && is_loopback_host(url));
  return scheme_ok && !url.host.empty() && !has_credentials(url) && !url.query && !url.fragment;
}

std::string_view without_trailing_slashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return text;
}

// Below 0x21 lie the ASCII controls and the space; 0x7F to 0x9F are DEL and the C1 controls.
bool is_forbidden_in_repository_url(char32_t c) {
  return c < 0x21 || (c >= 0x7F && c <= 0x9F) || c == U'\\' || is_unicode_whitespace(c);
}

}  // namespace

std::string builtin_channel_base() {
  std::string base = "https://";
  base += model::kMakerDownloadHost;
  return base;
}

// Loopback http is permitted here without a switch; validate_repository_url leaves that choice to
// its caller.
Result<Url, FeedError> parse_feed_url(std::string_view text) {
  Result<Url> url = parse_url(text);
  if (!url || !passes_address_rules(*url, true)) return FeedError::InvalidUrl;
  return std::move(url).value();
}

Result<std::string, FeedError> join_url(std::string_view base, std::string_view relative) {
  if (!is_safe_relative_path(relative)) return FeedError::InvalidUrl;
  const std::string_view trimmed = without_trailing_slashes(base);
  // The parsed address serves only as a check. The result is built from the text as written, with
  // exactly one slash between the two parts.
  if (Result<Url, FeedError> parsed = parse_feed_url(trimmed); !parsed) return parsed.error();
  std::string joined(trimmed);
  joined += '/';
  joined += relative;
  return joined;
}

Result<std::string, FeedError> resolve_artifact_url(std::string_view reference) {
  if (is_safe_relative_path(reference)) return std::string(reference);
  // These characters are refused in the raw text, before the parser can decode or normalise them.
  if (reference.find_first_of("#%?\\") != std::string_view::npos) return FeedError::InvalidUrl;
  Result<Url, FeedError> url = parse_feed_url(reference);
  if (!url) return url.error();
  // The scheme and host are left out of the result: an absolute address with the path /files/a.zip
  // gives files/a.zip, the same as the relative reference files/a.zip.
  const std::string& path = url->path;
  if (path.empty() || path.front() != '/' || !is_safe_relative_path(std::string_view(path).substr(1))) {
    return FeedError::InvalidUrl;
  }
  // The path as written must be the path as read, so that nothing was resolved away.
  const std::size_t scheme_end = reference.find("://");
  if (scheme_end == std::string_view::npos) return FeedError::InvalidUrl;
  const std::string_view after_scheme = reference.substr(scheme_end + 3);
  const std::optional<std::size_t> slash = find_first_slash(after_scheme);
  // The slash position counts from after_scheme, not from reference, so the cut has to be made on
  // the same view.
  if (!slash || !is_safe_relative_path(after_scheme.substr(*slash + 1))) return FeedError::InvalidUrl;
  return path.substr(1);
}

Result<ChannelFeed, FeedError> channel_feed_urls(std::optional<std::string_view> base) {
  // text may point into this string, so it has to be a named local that lives until the feed is
  // built.
  const std::string builtin = builtin_channel_base();
  std::string_view text = without_trailing_slashes(base.value_or(builtin));
  // A base that already ends in the index path is cut back, so both spellings give the same feed.
  // The slash in front is required so that a longer name with the same ending is not cut, and the
  // size test must come before the subscript, which would otherwise wrap below zero.
  if (text.ends_with(kChannelIndexPath) && text.size() > kChannelIndexPath.size() &&
      text[text.size() - kChannelIndexPath.size() - 1] == '/') {
    text.remove_suffix(kChannelIndexPath.size() + 1);
  }
  if (Result<Url, FeedError> parsed = parse_feed_url(text); !parsed) return parsed.error();
  Result<std::string, FeedError> index_url = join_url(text, kChannelIndexPath);
  if (!index_url) return index_url.error();
  ChannelFeed feed{std::string(text), std::move(index_url).value(), {}};
  feed.signature_url = feed.index_url + ".sig";
  return feed;
}

Result<ChannelFeed, FeedError> channel_feed_from_env(const platform::EnvironmentLookup& environment) {
  const std::optional<std::string> value = environment(kFeedVariable);
  // A value that breaks the address rules comes back as an error; there is no fall-back to the
  // built-in base.
  if (value) return channel_feed_urls(*value);
  return channel_feed_urls(std::nullopt);
}

Result<ChannelFeed, FeedError> channel_feed_from_index_url(std::string_view index_url, bool allow_loopback_http) {
  if (!validate_repository_url(index_url, allow_loopback_http)) return FeedError::InvalidUrl;
  // Only a "/channel/" in the path counts: a host that happens to be named "channel" is no folder.
  const std::size_t path_start = index_url.find('/', index_url.find("://") + 3);
  // The last match wins: the path /a/channel/b/channel/x gives a base ending in /a/channel/b.
  // Without a match in the path, the base is the origin alone.
  const std::size_t channel = index_url.rfind("/channel/");
  std::string base;
  if (channel != std::string_view::npos && path_start != std::string_view::npos && channel >= path_start) {
    base = std::string(index_url.substr(0, channel));
  } else {
    Result<Url> url = parse_url(index_url);
    if (!url) return FeedError::InvalidUrl;
    base = url_origin(*url);
  }
  return ChannelFeed{std::move(base), std::string(index_url), std::string(index_url) + ".sig"};
}

bool allow_unsigned_from_env(const platform::EnvironmentLookup& environment) {
  // Only the exact text 1 switches this on; an unset variable or a value such as true does not.
  return environment(kAllowUnsignedVariable) == "1";
}

bool validate_repository_url(std::string_view text, bool allow_loopback_http) {
  if (text.size() > kMaxRepositoryUrlBytes) return false;
  // The raw text is walked by code point before parsing, so malformed UTF-8 and forbidden
  // characters are refused as written.
  for (std::size_t pos = 0; pos < text.size();) {
    const std::optional<Utf8Char> c = decode_utf8_at(text, pos);
    if (!c || is_forbidden_in_repository_url(c->code_point)) return false;
    pos += c->length;
  }
  Result<Url> url = parse_url(text);
  return url && passes_address_rules(*url, allow_loopback_http);
}

}  // namespace tolvane::feed
