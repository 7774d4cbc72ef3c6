#pragma once
// The answer of the maker's release-information service ("/v1/vellum_apps/release_info", also
// saved as feed.json), as read from its JSON text: the raw records, before conversion.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::model {

// Optional texts are none when the member was missing, null or of another JSON type; a present
// empty string stays "". Times are RFC 3339 texts, unparsed.

struct RawAsset {
  std::optional<std::string> name;
  std::uint64_t size_bytes = 0;
  std::optional<std::string> download_url;
  std::optional<std::string> sha256;

  friend bool operator==(const RawAsset&, const RawAsset&) = default;
};

struct RawRelease {
  std::optional<std::string> tag;
  std::optional<std::string> name;
  std::optional<std::string> published_at;
  std::optional<std::string> html_url;
  bool prerelease = false;
  std::optional<std::string> notes_markdown;
  std::vector<RawAsset> assets;

  friend bool operator==(const RawRelease&, const RawRelease&) = default;
};

struct RawApp {
  std::optional<std::string> repo;  // owner, "/", repository name
  std::optional<RawRelease> latest_release;
  std::optional<std::string> app_last_fetched;

  friend bool operator==(const RawApp&, const RawApp&) = default;
};

struct RawReleaseInfo {
  std::map<std::string, RawApp> apps;  // by app name as sent, ordered by key bytes
  std::optional<std::string> last_fetched;

  friend bool operator==(const RawReleaseInfo&, const RawReleaseInfo&) = default;
};

struct RawNotice {
  std::string title;
  std::string body;
  std::optional<std::string> maybe_web_link;
  std::optional<std::string> created_at;

  friend bool operator==(const RawNotice&, const RawNotice&) = default;
};

struct RawNotices {
  std::vector<RawNotice> announcements;
  std::vector<RawNotice> alerts;

  friend bool operator==(const RawNotices&, const RawNotices&) = default;
};

struct RawAppRename {
  std::string old_name;
  std::string old_name_lower;
  std::string new_name;
  std::string new_name_lower;
  std::string description;
  std::optional<std::string> renamed_at;

  friend bool operator==(const RawAppRename&, const RawAppRename&) = default;
};

struct RawRepoRename {
  std::string old_name;  // owner, "/", repository name
  std::string new_name;
  std::optional<std::string> renamed_at;

  friend bool operator==(const RawRepoRename&, const RawRepoRename&) = default;
};

struct RawResponse {
  RawReleaseInfo release_info;
  std::vector<RawAppRename> app_renames;
  std::vector<RawRepoRename> repo_renames;
  RawNotices important_notices;

  friend bool operator==(const RawResponse&, const RawResponse&) = default;
};

// Reads the answer tolerantly: a value of the wrong JSON type takes its field's fallback and an
// unreadable record is dropped (or left empty), so below the top level only a syntax error counts.
// None when the text is not one JSON object or array (white space around it only, no byte-order
// mark), when it holds a syntax error anywhere, repeats one of the four top-level keys, is an
// array of more than four elements, or nests deeper than 127 levels outside the values of unknown
// top-level keys (those are checked for syntax only, at any depth).
std::optional<RawResponse> read_release_info_answer(std::string_view text);

}  // namespace tolvane::model
