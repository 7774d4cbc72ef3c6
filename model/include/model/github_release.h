#pragma once
// Releases from GitHub's answers: the REST API's latest release and release list, and, while the
// API's request limit holds, the "releases/latest" redirect and the release's checksum list.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "model/release.h"
#include "model/sha256sums.h"

namespace tolvane::model {

class JsonValue;

// `repo` is the repository text "owner/name", put into addresses and compared byte for byte.
// The error texts are the user's: "unreadable answer from GitHub ({})", "no releases yet",
// "GitHub says: {}" and "no release found" (and, for a list, "unexpected answer from GitHub").

// The answer of "/repos/{repo}/releases/latest".
Result<Release> parse_github_latest_release(std::string_view text, std::string_view repo);

// The best release of a release list answer: the highest version, the earlier one of equal
// versions, drafts skipped; pre-releases only with `include_prereleases`. None when nothing
// qualifies.
Result<std::optional<Release>> parse_github_release_list(std::string_view text, std::string_view repo,
                                                         bool include_prereleases);

// One release object of the API.
Result<Release> parse_github_release(const JsonValue& value, std::string_view repo);

// One asset object of a release; none when it is to be skipped: its name is no safe file name, or
// its address does not lie under `download_base` as a safe relative path.
std::optional<Asset> parse_github_asset(const JsonValue& value, std::string_view download_base);

// The tag from the target of the "releases/latest" redirect: the release page of `repo` whose tag
// is 1 to 64 ASCII letters, digits, "+", "-", "." or "_"; none for any other address.
std::optional<std::string> tag_from_release_url(std::string_view address, std::string_view repo);

// The release of `tag` built without the API: one asset per checksum entry, then
// "SHA256SUMS.txt" itself, all of size 0.
Release release_from_tag(std::string_view repo, std::string_view tag, std::span<const Sha256Entry> entries);

}  // namespace tolvane::model
