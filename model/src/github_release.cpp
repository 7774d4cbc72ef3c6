/*
 * Builds Release values from three kinds of input: GitHub's JSON for one release, its JSON for a
 * list of releases, and a bare tag combined with checksum entries. Both JSON entry points go
 * through parse_github_release, which in turn hands each asset to parse_github_asset. Addresses
 * found in the JSON are kept only if they lie under the repository's own release pages; a bad page
 * address is replaced, while a bad download address drops its asset. For the third input,
 * tag_from_release_url can supply the tag from a release page's address.
 */
#include "model/github_release.h"

#include <utility>

#include "base/ascii.h"
#include "model/github_web.h"
#include "model/json.h"
#include "model/path_rules.h"
#include "model/shorten.h"
#include "model/version.h"

namespace tolvane::model {
namespace {

constexpr std::size_t kMaxTagBytes = 64;
constexpr std::size_t kMessageLimit = 200;
constexpr std::size_t kReleaseNameLimit = 120;
constexpr std::size_t kReleaseNotesLimit = 65'536;
constexpr std::string_view kDigestPrefix = "sha256:";
constexpr std::string_view kChecksumFileName = "SHA256SUMS.txt";

// Gives null both for a missing member and for one of another type, so a JSON null reads as
// absent. The pointer refers into object and lives no longer than it does.
const std::string* string_member(const JsonValue& object, std::string_view key) {
  const JsonValue* member = find_json_member(object, key);
  return member != nullptr && member->type() == JsonType::String ? &member->as_string() : nullptr;
}

std::optional<bool> bool_member(const JsonValue& object, std::string_view key) {
  const JsonValue* member = find_json_member(object, key);
  if (member == nullptr || member->type() != JsonType::Bool) return std::nullopt;
  return member->as_bool();
}

bool has_query_fragment_or_backslash(std::string_view address) {
  return address.find_first_of("#?\\") != std::string_view::npos;
}

// Call only with a failed document, since it reads the error.
Error unreadable(const Result<JsonValue>& document) {
  return make_error("unreadable answer from GitHub (" + document.error() + ")");
}

// Tests ASCII ranges directly, so the locale has no say. A slash or a percent sign is refused,
// which keeps an accepted tag to a single path segment.
bool is_tag_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.' || c == '_';
}

// Whether a release of a list may be the answer.
bool qualifies(const Release& release, bool include_prereleases) {
  // Goes first because the next line, and the comparison in parse_github_release_list, dereference
  // the version.
  if (!release.version) return false;
  // Either sign marks a prerelease: a tag like 2.0.0-rc.1 is held back even when GitHub's flag is
  // false.
  return include_prereleases || (release.version->pre.empty() && !release.prerelease);
}

}  // namespace

Result<Release> parse_github_latest_release(std::string_view text, std::string_view repo) {
  Result<JsonValue> document = parse_json(text);
  if (!document) return unreadable(document);
  return parse_github_release(*document, repo);
}

Result<std::optional<Release>> parse_github_release_list(std::string_view text, std::string_view repo,
                                                         bool include_prereleases) {
  Result<JsonValue> document = parse_json(text);
  if (!document) return unreadable(document);
  if (document->type() != JsonType::Array) return make_error("unexpected answer from GitHub");

  // Stays empty when no element qualifies. That is returned as a success without a release, not as
  // an error.
  std::optional<Release> best;
  for (const JsonValue& element : document->items()) {
    // A missing draft member gives an empty optional, which does not equal true, so the element is
    // kept.
    if (bool_member(element, "draft") == true) continue;
    Result<Release> release = parse_github_release(element, repo);
    // An element that cannot be read is passed over, so it does not spoil the rest of the list.
    if (!release || !qualifies(*release, include_prereleases)) continue;
    if (!best || compare_versions(*release->version, *best->version)) best = std::move(release).value();
  }
  return best;
}

Result<Release> parse_github_release(const JsonValue& value, std::string_view repo) {
  // GitHub reports failures as an object with a message. Checking it first gives the user that
  // reason; otherwise the missing tag would turn it into "no release found".
  if (const std::string* message = string_member(value, "message")) {
    if (*message == "Not Found") return make_error("no releases yet");
    return make_error("GitHub says: " + shorten_text(*message, kMessageLimit));
  }
  const std::string* tag = string_member(value, "tag_name");
  if (tag == nullptr || tag->empty() || tag->size() > kMaxTagBytes) return make_error("no release found");

  Release release;
  release.tag = *tag;
  const std::string releases_base = github_releases_base(repo);
  const std::string* html_url = string_member(value, "html_url");
  // The slash after the base matters: without it, an address that merely goes on from "releases"
  // with other letters would match. An address that fails falls back to the list of releases.
  release.html_url =
      html_url != nullptr && html_url->starts_with(releases_base + "/") && !has_query_fragment_or_backslash(*html_url)
          ? *html_url
          : releases_base;
  if (const JsonValue* assets = find_json_member(value, "assets"); assets && assets->type() == JsonType::Array) {
    const std::string download_base = github_download_base(repo);
    for (const JsonValue& entry : assets->items()) {
      if (auto asset = parse_github_asset(entry, download_base)) release.assets.push_back(std::move(*asset));
    }
  }
  // A tag that is no version leaves this empty without failing the release, so callers must check
  // before using it.
  release.version = parse_version(*tag);
  const std::string* name = string_member(value, "name");
  release.name = name != nullptr && !name->empty() ? shorten_text(*name, kReleaseNameLimit) : *tag;
  if (const std::string* published = string_member(value, "published_at")) {
    release.published_at = parse_rfc3339(*published);
  }
  if (const std::string* body = string_member(value, "body")) {
    release.notes = shorten_text(*body, kReleaseNotesLimit);
  }
  release.prerelease = bool_member(value, "prerelease").value_or(false);
  return release;
}

std::optional<Asset> parse_github_asset(const JsonValue& value, std::string_view download_base) {
  const std::string* name = string_member(value, "name");
  if (name == nullptr || !is_safe_file_name(*name)) return std::nullopt;
  const std::string* url = string_member(value, "browser_download_url");
  // The base ends in a slash, so the remainder checked below starts at the tag. A query or
  // fragment is refused because it would not belong to the path.
  if (url == nullptr || !url->starts_with(download_base) || has_query_fragment_or_backslash(*url)) {
    return std::nullopt;
  }
  // Being under the download base only counts when the rest cannot climb out of it.
  if (!is_safe_relative_path(std::string_view(*url).substr(download_base.size()))) return std::nullopt;

  Asset asset;
  asset.name = *name;
  asset.url = *url;
  // A digest of another kind, or none, leaves sha256 empty and the asset is still returned.
  const std::string* digest = string_member(value, "digest");
  if (digest != nullptr && digest->starts_with(kDigestPrefix)) {
    asset.sha256 = lower_sha256_hex(std::string_view(*digest).substr(kDigestPrefix.size()));
  }
  // Only a JSON integer from 0 to 2^64-1 is a size; the reader keeps other numbers as text.
  if (const JsonValue* size = find_json_member(value, "size"); size && size->type() == JsonType::UInt) {
    asset.size = size->as_uint();
  }
  return asset;
}

// With an empty tag, github_release_page ends in "/tag/", which serves as the prefix. What follows
// must be the tag alone: "v1.2.0" is accepted, while "v1.2.0/" and "v1.2.0?x=1" give nullopt.
std::optional<std::string> tag_from_release_url(std::string_view address, std::string_view repo) {
  const std::string prefix = github_release_page(repo, "");
  if (!address.starts_with(prefix)) return std::nullopt;
  const std::string_view tag = address.substr(prefix.size());
  if (tag.empty() || tag.size() > kMaxTagBytes) return std::nullopt;
  for (const char c : tag) {
    if (!is_tag_char(c)) return std::nullopt;
  }
  return std::string(tag);
}

// Derives the addresses from the tag and the file names instead of reading them from an answer.
// Sizes are set to 0, and the notes and publication date are not filled in, because the inputs do
// not carry them.
Release release_from_tag(std::string_view repo, std::string_view tag, std::span<const Sha256Entry> entries) {
  std::string folder = github_download_base(repo);
  folder.append(tag).append("/");
  // Appends to a copy, so folder stays unchanged for the next name.
  const auto address_of = [&folder](std::string_view name) { return std::string(folder).append(name); };
  Release release;
  release.tag = std::string(tag);
  release.name = std::string(tag);
  release.version = parse_version(tag);
  release.html_url = github_release_page(repo, tag);
  for (const Sha256Entry& entry : entries) {
    release.assets.push_back(Asset{entry.name, 0, address_of(entry.name), entry.digest});
  }
  // The checksum file is added separately and without a digest, since it cannot state its own.
  release.assets.push_back(Asset{std::string(kChecksumFileName), 0, address_of(kChecksumFileName), std::nullopt});
  return release;
}

}  // namespace tolvane::model
