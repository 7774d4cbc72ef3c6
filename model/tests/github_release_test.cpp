/*
 * Checks how GitHub release answers become Release and Asset values, and which error text comes
 * back when they do not. Small helpers paste JSON fragments into text, run a parser for the fixed
 * repository and turn failures into test failures, so each case reads as one comparison. The first
 * tests cover the latest-release object and its fields, the next ones the choice from a list and
 * the checks on single assets. The last two work without an API answer: a tag is taken from a
 * release page address, and a release is built from a tag plus checksum entries.
 */
#include "model/github_release.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/json.h"

namespace tolvane::model {
namespace {

// The three UTF-8 bytes of U+2026, which the parser is expected to put after text it has cut.
const std::string ellipsis = "\xE2\x80\xA6";
const std::string repo = "kesmark/notes";
// Ends in a slash, so a test can append "tag/file" directly. The releases address below has none,
// because that bare address is itself the expected fallback page.
const std::string download_base = "https://github.com/kesmark/notes/releases/download/";
const std::string releases_base = "https://github.com/kesmark/notes/releases";

// Malformed test input is recorded as a failure, and a null value is returned so that the calling
// test can go on.
JsonValue json(const std::string& text) {
  Result<JsonValue> parsed = parse_json(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed ? std::move(parsed).value() : JsonValue();
}

// A success maps to the marker "(a release)", so comparing it with an expected error text fails
// readably instead of reading an error that is not there.
std::string error_of(const Result<Release>& result) { return result ? "(a release)" : result.error(); }

// Uses EXPECT rather than ASSERT because ASSERT macros need a void function; an empty Release
// stands in after a failure.
Release release_of(const std::string& text) {
  Result<Release> result = parse_github_latest_release(text, repo);
  EXPECT_TRUE(result.ok()) << text << ": " << error_of(result);
  return result ? *result : Release{};
}

std::optional<Asset> asset_of(const std::string& text) { return parse_github_asset(json(text), download_base); }

// Extra members are raw JSON without a leading comma, which is added here. Nothing is escaped, so
// the tag must not contain quotes or backslashes.
std::string release_json(const std::string& tag, const std::string& extra = "") {
  return R"({"tag_name":")" + tag + R"(")" + (extra.empty() ? "" : "," + extra) + "}";
}

// The name of the best release of a list, or none when nothing qualifies.
std::optional<std::string> best_name(const std::string& list, bool include_prereleases) {
  Result<std::optional<Release>> best = parse_github_release_list(list, repo, include_prereleases);
  // Two layers are told apart: a failed Result means the list itself could not be read and fails
  // the test, while an empty optional inside a good Result means that no release qualified.
  if (!best) {
    ADD_FAILURE() << best.error();
    return std::nullopt;
  }
  return *best ? std::optional<std::string>((*best)->name) : std::nullopt;
}

TEST(GitHubRelease, ErrorTexts) {
  // The "Not Found" message wins even though a usable tag stands beside it.
  EXPECT_EQ(error_of(parse_github_latest_release(R"({"message":"Not Found","tag_name":"v1.0.0"})", repo)),
            "no releases yet");
  // A long message is cut to 200 characters before the ellipsis: of 300 letters, 100 are dropped.
  EXPECT_EQ(error_of(parse_github_latest_release(R"({"message":")" + std::string(300, 'm') + R"("})", repo)),
            "GitHub says: " + std::string(200, 'm') + ellipsis);
  EXPECT_EQ(error_of(parse_github_latest_release(R"({"message":"API rate limit exceeded"})", repo)),
            "GitHub says: API rate limit exceeded");
  // A message that is not a string does not count as an error answer, so the tag is read as usual.
  EXPECT_EQ(error_of(parse_github_latest_release(R"({"message":7,"tag_name":"v1.0.0"})", repo)), "(a release)");

  // All of these are well-formed JSON without a usable tag, so they must give this text and not
  // the "unreadable answer" one.
  for (const std::string text : {R"({"tag_name":""})", R"({"tag_name":5})", R"({})", "[]", "null", R"("v1")"}) {
    EXPECT_EQ(error_of(parse_github_latest_release(text, repo)), "no release found") << text;
  }
  // Tags may have up to 64 characters. One of 65 is refused as a whole, not shortened, because a
  // cut tag would name a different release.
  EXPECT_EQ(error_of(parse_github_latest_release(R"({"tag_name":")" + std::string(65, 't') + R"("})", repo)),
            "no release found");
  EXPECT_EQ(release_of(R"({"tag_name":")" + std::string(64, 't') + R"("})").tag, std::string(64, 't'));

  EXPECT_TRUE(
      error_of(parse_github_latest_release("{", repo)).starts_with("unreadable answer from GitHub (malformed JSON"));
  // The explicit length of 2 keeps the NUL and the byte after it; built from the bare literal, the
  // string would be empty and the document valid.
  EXPECT_TRUE(error_of(parse_github_latest_release(release_json("v1.0.0") + std::string("\0x", 2), repo))
                  .starts_with("unreadable answer from GitHub (malformed JSON: NUL byte"));
  EXPECT_TRUE(error_of(parse_github_latest_release("{} {}", repo)).starts_with("unreadable answer from GitHub ("));
  EXPECT_TRUE(error_of(parse_github_latest_release("", repo)).starts_with("unreadable answer from GitHub ("));
  // Valid JSON that is not an array gets its own error, distinct from text that does not parse.
  Result<std::optional<Release>> not_list = parse_github_release_list(R"({"tag_name":"v1"})", repo, false);
  ASSERT_FALSE(not_list.ok());
  EXPECT_EQ(not_list.error(), "unexpected answer from GitHub");
  Result<std::optional<Release>> unreadable_list = parse_github_release_list("[", repo, false);
  ASSERT_FALSE(unreadable_list.ok());
  EXPECT_TRUE(unreadable_list.error().starts_with("unreadable answer from GitHub ("));
}

TEST(GitHubRelease, Fields) {
  // Name and body are each one character over their limits, 121 against 120 and 65,537 against
  // 65,536, so both must come back cut with an ellipsis. The tag is given twice with different
  // patch numbers to show which one is used.
  const Release release = release_of(R"({"tag_name":"v1.4.0","name":")" + std::string(121, 'n') +
                                     R"(","published_at":"2024-01-01T00:00:00Z",)"
                                     R"("body":")" +
                                     std::string(65'537, 'b') + R"(","prerelease":true,"html_url":")" + releases_base +
                                     R"(/tag/v1.4.0","draft":false,"tag_name":"v1.4.1"})");
  EXPECT_EQ(release.tag, "v1.4.1");  // the last of a repeated key counts
  ASSERT_TRUE(release.version.has_value());
  EXPECT_EQ(release.version->patch, 1u);
  EXPECT_EQ(release.name, std::string(120, 'n') + ellipsis);
  // Midnight UTC on 2024-01-01 in Unix seconds: 19,723 days times 86,400.
  EXPECT_EQ(release.published_at, 1704067200);
  EXPECT_EQ(release.notes, std::string(65'536, 'b') + ellipsis);
  EXPECT_TRUE(release.prerelease);
  EXPECT_EQ(release.html_url, releases_base + "/tag/v1.4.0");
  EXPECT_TRUE(release.assets.empty());

  // Apart from the tag, each member is empty or of the wrong type. None of them may fail the
  // release: the name falls back to the tag, the page to the releases address, and the rest to
  // their empty values.
  const Release defaults =
      release_of(R"({"tag_name":"nightly","name":"","published_at":5,"body":null,"prerelease":"yes","assets":{}})");
  EXPECT_EQ(defaults.version, std::nullopt);
  EXPECT_EQ(defaults.name, "nightly");
  EXPECT_EQ(defaults.published_at, std::nullopt);
  EXPECT_EQ(defaults.notes, "");
  EXPECT_FALSE(defaults.prerelease);
  EXPECT_EQ(defaults.html_url, releases_base);
}

// A member the reader does not use may hold any well-formed value, huge numbers included.
TEST(GitHubRelease, NumbersBeyondADoubleInUnusedMembers) {
  // Both exponents are far outside a double's range, yet the release must still be read because
  // nothing asks for these values.
  EXPECT_EQ(release_of(release_json("v1.0.0", R"("reactions":{"total_count":1.5e+9999},"x":-1e+9999)")).tag, "v1.0.0");
  EXPECT_EQ(best_name(R"([{"tag_name":"v1.0.0","name":"one","id":123123e100000}])", false), "one");
}

TEST(GitHubRelease, HtmlUrlMustBeAPageOfThisRepository) {
  // An address is kept when it equals the releases address or continues it with a slash; otherwise
  // the releases address replaces it. The match is case-sensitive, and "releasesx" shows that a
  // bare prefix match is not enough. The four backslashes are two in the string, which JSON
  // decodes to one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {releases_base + "/tag/v1", releases_base + "/tag/v1"},
      {releases_base + "/", releases_base + "/"},
      {releases_base, releases_base},
      {"https://github.com/kesmark/ledger/releases/tag/v1", releases_base},
      {"https://github.com/Kesmark/notes/releases/tag/v1", releases_base},
      {releases_base + "/tag/v1#notes", releases_base},
      {releases_base + "/tag/v1?x", releases_base},
      {releases_base + "/tag\\\\v1", releases_base},
      {releases_base + "x/tag/v1", releases_base},
  };
  for (const auto& [url, expected] : cases) {
    EXPECT_EQ(release_of(R"({"tag_name":"v1","html_url":")" + url + R"("})").html_url, expected) << url;
  }
  EXPECT_EQ(release_of(R"({"tag_name":"v1","html_url":5})").html_url, releases_base);
}

TEST(GitHubRelease, ListPicksTheBestQualifyingRelease) {
  // The draft has the highest version but must lose in both modes. The beta outranks v1.5.0 and
  // wins once pre-releases are admitted.
  const std::string list = "[" + release_json("v2.0.0", R"("draft":true)") + "," + release_json("v1.5.0") + "," +
                           release_json("v1.6.0-beta.1", R"("prerelease":true)") + "]";
  EXPECT_EQ(best_name(list, false), "v1.5.0");
  EXPECT_EQ(best_name(list, true), "v1.6.0-beta.1");

  // A pre-release suffix in the tag is enough to exclude a release, even when the answer carries
  // no flag.
  const std::string flagless_rc = "[" + release_json("v1.0.0") + "," + release_json("v2.0.0-rc.1") + "]";
  EXPECT_EQ(best_name(flagless_rc, false), "v1.0.0");
  EXPECT_EQ(best_name(flagless_rc, true), "v2.0.0-rc.1");

  // The reverse case: the flag excludes a release whose tag looks final.
  const std::string flagged = "[" + release_json("v1.0.0") + "," + release_json("v1.1.0", R"("prerelease":true)") + "]";
  EXPECT_EQ(best_name(flagged, false), "v1.0.0");

  // Build metadata does not count in the comparison, and neither does the leading "v", so the two
  // versions tie and the earlier element stays.
  const std::string equal = R"([{"tag_name":"v1.5.0","name":"first"},{"tag_name":"1.5.0+build","name":"second"}])";
  EXPECT_EQ(best_name(equal, false), "first");

  // Elements that do not read, unversioned tags and non-boolean drafts.
  const std::string mixed = R"(["x",{"message":"Not Found"},{"tag_name":"nightly"},)"
                            R"({"tag_name":"v0.9.0","name":"kept","draft":"true"},{"tag_name":"v0.1.0"}])";
  // The string "true" does not mark a draft, so v0.9.0 takes part and beats v0.1.0.
  EXPECT_EQ(best_name(mixed, true), "kept");
  // An empty list is a success without a release; an error here would be reported by the helper.
  EXPECT_EQ(best_name("[]", true), std::nullopt);
  EXPECT_EQ(best_name(R"([{"tag_name":"nightly"}])", true), std::nullopt);
}

TEST(GitHubAsset, SkipsUnsafeEntries) {
  const std::string url = download_base + "v1.0.0/notes.msi";
  const auto entry = [](const std::string& name, const std::string& address) {
    return R"({"name":")" + name + R"(","browser_download_url":")" + address + R"(","size":1})";
  };
  // The first entry is the valid one, and the others spoil one thing at a time: the file name, the
  // repository, a query or fragment, dot segments (plain or percent-encoded), a missing member, or
  // the JSON type.
  const std::vector<std::pair<std::string, bool>> cases = {
      {entry("notes.msi", url), true},
      {entry("..", url), false},
      {entry(".notes.msi", url), false},
      {entry("a:b.msi", url), false},
      {entry("notes.msi", "https://github.com/kesmark/ledger/releases/download/v1.0.0/notes.msi"), false},
      {entry("notes.msi", url + "?raw=1"), false},
      {entry("notes.msi", url + "#x"), false},
      {entry("notes.msi", download_base + "../../../other/repo/releases/download/v1/notes.msi"), false},
      {entry("notes.msi", download_base + "v1.0.0/%2e%2e/notes.msi"), false},
      {entry("notes.msi", download_base + "v1.0.0/./notes.msi"), false},
      {R"({"name":"notes.msi"})", false},
      {R"({"browser_download_url":")" + url + R"("})", false},
      {R"(["notes.msi",")" + url + R"("])", false},
      {"null", false},
  };
  for (const auto& [text, kept] : cases) EXPECT_EQ(asset_of(text).has_value(), kept) << text;
}

TEST(GitHubAsset, DigestAndSize) {
  const std::string url = download_base + "v1.0.0/notes.msi";
  // The members text brings its own leading comma, so an empty string yields an entry without
  // extra members.
  const auto entry = [&](const std::string& members) {
    return R"({"name":"notes.msi","browser_download_url":")" + url + R"(")" + members + "}";
  };
  const std::string upper(64, 'C');
  const std::string lower(64, 'c');
  // A digest counts when it is the lower-case prefix "sha256:" followed by exactly 64 hex digits,
  // and it is returned in lower case. Anything else leaves the digest empty but must not drop the
  // asset.
  const std::vector<std::pair<std::string, std::optional<std::string>>> digests = {
      {R"(,"digest":"sha256:)" + upper + R"(")", lower},
      {R"(,"digest":"sha256:)" + lower + R"(")", lower},
      {R"(,"digest":"SHA256:)" + lower + R"(")", std::nullopt},
      {R"(,"digest":"sha512:)" + lower + R"(")", std::nullopt},
      {R"(,"digest":"sha256:)" + std::string(63, 'c') + R"(")", std::nullopt},
      {R"(,"digest":"sha256:)" + lower + R"(0")", std::nullopt},
      {R"(,"digest":")" + lower + R"(")", std::nullopt},
      {R"(,"digest":null)", std::nullopt},
  };
  for (const auto& [members, expected] : digests) {
    const std::optional<Asset> asset = asset_of(entry(members));
    ASSERT_TRUE(asset.has_value()) << members;
    EXPECT_EQ(asset->sha256, expected) << members;
  }

  // Sizes are taken from plain non-negative integers up to the 64-bit maximum. Other forms give 0,
  // even 1e3, whose value is whole.
  const std::vector<std::pair<std::string, std::uint64_t>> sizes = {
      {R"(,"size":0)", 0},
      {R"(,"size":18446744073709551615)", 18446744073709551615u},
      {R"(,"size":-1)", 0},
      {R"(,"size":1.5)", 0},
      {R"(,"size":1e3)", 0},
      {R"(,"size":"12")", 0},
      {R"(,"size":1e400)", 0},
      {R"(,"size":4096)", 4096},
      {"", 0},
  };
  for (const auto& [members, expected] : sizes) EXPECT_EQ(asset_of(entry(members))->size, expected) << members;

  // The string between the two entries is skipped without losing its neighbours, and assets
  // sharing a name are both kept in document order.
  const Release release = release_of(R"({"tag_name":"v1.0.0","assets":[)" + entry(R"(,"size":3)") + R"(,"x",)" +
                                     entry(R"(,"size":4)") + "]}");
  EXPECT_EQ(release.assets,
            (std::vector<Asset>{{"notes.msi", 3, url, std::nullopt}, {"notes.msi", 4, url, std::nullopt}}));
}

TEST(TagFromReleaseUrl, TakesOnlyPlainTags) {
  const std::string page = releases_base + "/tag/";
  // A tag is accepted up to 64 characters and must be the whole rest of the address. A further
  // slash, a percent escape or a query refuses it, as do another repository and plain http.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {page + "1.4.0+build.7", "1.4.0+build.7"},
      {page + "v2.0.0_rc-1", "v2.0.0_rc-1"},
      {page + std::string(64, 't'), std::string(64, 't')},
      {page + std::string(65, 't'), std::nullopt},
      {page + "v1/x", std::nullopt},
      {page + "v1%2F", std::nullopt},
      {page + "v1?x", std::nullopt},
      {page, std::nullopt},
      {releases_base, std::nullopt},
      {releases_base + "/", std::nullopt},
      {"https://github.com/kesmark/ledger/releases/tag/v1", std::nullopt},
      {"http://github.com/kesmark/notes/releases/tag/v1", std::nullopt},
  };
  for (const auto& [address, expected] : cases) EXPECT_EQ(tag_from_release_url(address, repo), expected) << address;
}

TEST(ReleaseFromTag, AssetsFromTheChecksumList) {
  // Without checksum entries the release still lists the checksum file itself. Its size is 0
  // because neither the tag nor the entries carry one.
  const Release empty = release_from_tag(repo, "v1.2.0", {});
  EXPECT_EQ(empty.tag, "v1.2.0");
  EXPECT_EQ(empty.name, "v1.2.0");
  ASSERT_TRUE(empty.version.has_value());
  EXPECT_EQ(empty.html_url, releases_base + "/tag/v1.2.0");
  EXPECT_EQ(empty.published_at, std::nullopt);
  EXPECT_EQ(empty.notes, "");
  EXPECT_FALSE(empty.prerelease);
  EXPECT_EQ(empty.assets,
            (std::vector<Asset>{{"SHA256SUMS.txt", 0, download_base + "v1.2.0/SHA256SUMS.txt", std::nullopt}}));

  // Each entry holds the digest first, then the file name. The assets follow the order of the
  // entries, with the checksum file added last and without a digest of its own.
  const std::vector<Sha256Entry> entries = {{std::string(64, 'a'), "notes.msi"}, {std::string(64, 'b'), "notes.zip"}};
  const Release listed = release_from_tag(repo, "nightly", entries);
  EXPECT_EQ(listed.version, std::nullopt);
  EXPECT_EQ(listed.assets, (std::vector<Asset>{
                               {"notes.msi", 0, download_base + "nightly/notes.msi", std::string(64, 'a')},
                               {"notes.zip", 0, download_base + "nightly/notes.zip", std::string(64, 'b')},
                               {"SHA256SUMS.txt", 0, download_base + "nightly/SHA256SUMS.txt", std::nullopt},
                           }));
}

}  // namespace
}  // namespace tolvane::model
