/*
 * Checks how a cached feed is turned into a release answer, how repository renames are followed
 * and which feed assets survive conversion. Cases about the answer start from feed_with, alter one
 * thing and ask through lookup or found_release, with kFetched as the usual current time. An empty
 * optional means the cache cannot answer; an answer without a release means it knows that there is
 * none.
 */
#include "model/cached_release.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tolvane::model {
namespace {

const std::string ellipsis = "\xE2\x80\xA6";
// Doubles as the fetch time and lookup's default current time, so a feed has age zero unless a
// test says otherwise.
constexpr std::int64_t kFetched = 1'700'000'000;
const std::string download_base = "https://github.com/kesmark/notes/releases/download/";
const std::string digest = std::string(64, 'a');

FeedRelease release_with_tag(std::string tag) {
  FeedRelease release;
  release.tag = std::move(tag);
  return release;
}

// A feed that knows the app "notes" in the repository kesmark/notes, fetched at `fetched`.
ReleaseFeed feed_with(std::optional<FeedRelease> release, std::optional<std::string> repo = "kesmark/notes") {
  ReleaseFeed feed;
  feed.apps["notes"] = FeedApp{kFetched, std::move(release), std::move(repo)};
  return feed;
}

std::optional<CachedAnswer> lookup(const ReleaseFeed& feed, std::int64_t now = kFetched,
                                   std::string_view repo = "kesmark/notes") {
  return release_from_cached_info(feed, "notes", repo, now);
}

Release found_release(const ReleaseFeed& feed) {
  std::optional<CachedAnswer> answer = lookup(feed);
  if (!answer || !answer->release) {
    // ASSERT_ macros need a void function, so the failure is recorded and an empty release
    // returned, which lets the caller go on without reading an empty optional.
    ADD_FAILURE() << "no release";
    return {};
  }
  return *answer->release;
}

ReleaseFeed feed_with_renames(const std::vector<std::pair<std::string, std::string>>& renames) {
  ReleaseFeed feed;
  for (const auto& [from, to] : renames) feed.repo_renames.push_back(RepoRename{std::nullopt, from, to});
  return feed;
}

TEST(ReleaseFromCachedInfo, FreshnessWindow) {
  const ReleaseFeed feed = feed_with(release_with_tag("v1.0.0"));
  // An answer lives for one day, the last second included: an age of 86,400 passes and 86,401 does
  // not.
  EXPECT_TRUE(lookup(feed, kFetched + 86'400).has_value());
  EXPECT_EQ(lookup(feed, kFetched + 86'401), std::nullopt);
  EXPECT_TRUE(lookup(feed, kFetched - 1'000'000).has_value());  // fetched "in the future"

  ReleaseFeed extreme = feed;
  extreme.apps["notes"].last_fetched = std::numeric_limits<std::int64_t>::min();
  // The age here, maximum minus minimum, does not fit in 64 bits; the check must still find it too
  // old, and the reverse below fresh.
  EXPECT_EQ(lookup(extreme, std::numeric_limits<std::int64_t>::max()), std::nullopt);
  extreme.apps["notes"].last_fetched = std::numeric_limits<std::int64_t>::max();
  EXPECT_TRUE(lookup(extreme, std::numeric_limits<std::int64_t>::min()).has_value());

  ReleaseFeed never_fetched = feed;
  never_fetched.apps["notes"].last_fetched = std::nullopt;
  EXPECT_EQ(lookup(never_fetched), std::nullopt);
  // App ids are matched by exact case, unlike the repository names in the next test.
  EXPECT_EQ(release_from_cached_info(feed, "Notes", "kesmark/notes", kFetched), std::nullopt);
}

TEST(ReleaseFromCachedInfo, RepositoryMustMatch) {
  EXPECT_TRUE(lookup(feed_with(release_with_tag("v1.0.0"), "KesMark/Notes")).has_value());
  EXPECT_TRUE(lookup(feed_with(release_with_tag("v1.0.0"), std::nullopt)).has_value());
  EXPECT_EQ(lookup(feed_with(release_with_tag("v1.0.0"), "kesmark/ledger")), std::nullopt);
  EXPECT_EQ(lookup(feed_with(release_with_tag("v1.0.0")), kFetched, ""), std::nullopt);

  ReleaseFeed renamed = feed_with(release_with_tag("v1.0.0"), "kesmark/notebook");
  // The asked-for name leads through the rename to the feed's name, and the page address, left
  // unset in the feed, is built from the new one.
  renamed.repo_renames.push_back(RepoRename{std::nullopt, "kesmark/notes", "kesmark/notebook"});
  const Release release = found_release(renamed);
  EXPECT_EQ(release.html_url, "https://github.com/kesmark/notebook/releases/tag/v1.0.0");
}

TEST(ReleaseFromCachedInfo, NoReleaseAndUnreadableTags) {
  EXPECT_EQ(lookup(feed_with(std::nullopt)), CachedAnswer{});
  EXPECT_EQ(lookup(feed_with(release_with_tag("nightly"))), std::nullopt);
}

TEST(ReleaseFromCachedInfo, BuildsTheRelease) {
  FeedRelease cached = release_with_tag("v1.2.0");
  // One character over the limit of 120; the cut keeps 120 and adds the ellipsis, so the result is
  // longer than the limit.
  cached.name = std::string(121, 'n');
  cached.published_at = 1'690'000'000;
  cached.prerelease = true;
  // The "-page" ending differs from the address that would be built from the tag, so the check
  // below can tell a kept page from a default one.
  cached.html_url = "https://github.com/kesmark/notes/releases/tag/v1.2.0-page";
  cached.notes_markdown = std::string(65'537, 'm');
  cached.assets = {FeedAsset{"notes.msi", download_base + "v1.2.0/notes.msi", 12, std::nullopt}};
  const Release release = found_release(feed_with(cached));
  EXPECT_EQ(release.tag, "v1.2.0");
  ASSERT_TRUE(release.version.has_value());
  EXPECT_EQ(release.version->minor, 2u);
  EXPECT_EQ(release.name, std::string(120, 'n') + ellipsis);
  EXPECT_EQ(release.published_at, 1'690'000'000);
  EXPECT_TRUE(release.prerelease);
  EXPECT_EQ(release.html_url, cached.html_url);
  EXPECT_EQ(release.notes, std::string(65'536, 'm') + ellipsis);
  EXPECT_EQ(release.assets, (std::vector<Asset>{{"notes.msi", 12, download_base + "v1.2.0/notes.msi", std::nullopt}}));

  cached.name = "";
  // Exactly at the limit, so the notes come back whole and without an ellipsis.
  cached.notes_markdown = std::string(65'536, 'm');
  cached.html_url = "https://github.com/kesmark/ledger/releases/tag/v1.2.0";
  const Release defaults = found_release(feed_with(cached));
  EXPECT_EQ(defaults.name, "v1.2.0");
  EXPECT_EQ(defaults.notes, std::string(65'536, 'm'));
  EXPECT_EQ(defaults.html_url, "https://github.com/kesmark/notes/releases/tag/v1.2.0");
  // Each page narrowly misses the repository's own release pages: nothing after "releases", http
  // in place of https, or a repository name that merely begins with "notes".
  for (const std::string page :
       {"https://github.com/kesmark/notes/releases", "http://github.com/kesmark/notes/releases/x",
        "https://github.com/kesmark/notesx/releases/x"}) {
    cached.html_url = page;
    EXPECT_EQ(found_release(feed_with(cached)).html_url, "https://github.com/kesmark/notes/releases/tag/v1.2.0")
        << page;
  }
}

TEST(ResolveRepoRenames, FollowsChainsAndStops) {
  EXPECT_EQ(resolve_repo_renames(feed_with_renames({}), "kesmark/a"), "kesmark/a");
  // The rename that applies first is listed last, so each step has to search the list from the
  // start; letter case is ignored.
  EXPECT_EQ(
      resolve_repo_renames(feed_with_renames({{"kesmark/b", "kesmark/c"}, {"KESMARK/A", "kesmark/b"}}), "kesmark/a"),
      "kesmark/c");
  // Back and forth: eight renames end where they began.
  EXPECT_EQ(
      resolve_repo_renames(feed_with_renames({{"kesmark/a", "kesmark/b"}, {"kesmark/b", "kesmark/a"}}), "kesmark/a"),
      "kesmark/a");
  // A rename to the same name in other letter case ends the walk: the spelling asked for is kept
  // and "kesmark/z" is not reached.
  EXPECT_EQ(
      resolve_repo_renames(feed_with_renames({{"kesmark/a", "KesMark/A"}, {"kesmark/A", "kesmark/z"}}), "kesmark/a"),
      "kesmark/a");
  // The first matching rename counts, even when a later one would lead elsewhere.
  EXPECT_EQ(
      resolve_repo_renames(feed_with_renames({{"kesmark/a", "kesmark/b"}, {"kesmark/a", "kesmark/x"}}), "kesmark/a"),
      "kesmark/b");

  std::vector<std::pair<std::string, std::string>> chain;
  // Nine renames, r0 to r9. Eight steps from r0 stop at r8, one short; from r1 the same eight
  // reach r9.
  for (int i = 0; i < 9; ++i) chain.emplace_back("kesmark/r" + std::to_string(i), "kesmark/r" + std::to_string(i + 1));
  EXPECT_EQ(resolve_repo_renames(feed_with_renames(chain), "kesmark/r0"), "kesmark/r8");
  EXPECT_EQ(resolve_repo_renames(feed_with_renames(chain), "kesmark/r1"), "kesmark/r9");
}

TEST(ConvertRawAssets, KeepsOnlyAssetsSafeToDownload) {
  struct Case {
    std::string name;
    std::string url;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"notes.msi", download_base + "v1.0.0/notes.msi", true},
      {"notes setup.msi", download_base + "v1.0.0/notes.msi", true},
      {".notes.msi", download_base + "v1.0.0/.notes.msi", false},
      {"..", download_base + "v1.0.0/x", false},
      {"a:b.msi", download_base + "v1.0.0/x", false},
      {"notes.msi", "https://example.com/kesmark/notes/releases/download/v1.0.0/notes.msi", false},
      {"notes.msi", "https://github.com/kesmark/ledger/releases/download/v1.0.0/notes.msi", false},
      {"notes.msi", "https://github.com/kesmark/notes/releases/download", false},
      {"notes.msi", download_base + "v1.0.0/notes.msi?x=1", false},
      {"notes.msi", download_base + "v1.0.0/notes.msi#top", false},
      {"notes.msi", download_base + "v1.0.0\\notes.msi", false},
      // Under the download base, but climbing out of it or hiding a path in escapes.
      {"notes.msi", download_base + "../../../other/repo/releases/download/v1/notes.msi", false},
      {"notes.msi", download_base + "v1.0.0/../../x/notes.msi", false},
      {"notes.msi", download_base + "./v1.0.0/notes.msi", false},
      {"notes.msi", download_base + "v1.0.0//notes.msi", false},
      {"notes.msi", download_base + "%2e%2e/%2e%2e/other/notes.msi", false},
      {"notes.msi", download_base + "v1.0.0/notes%20setup.msi", false},
      {"notes.msi", download_base, false},
  };
  for (const Case& c : cases) {
    const std::vector<FeedAsset> assets = {FeedAsset{c.name, c.url, 1, std::nullopt}};
    EXPECT_EQ(convert_raw_assets(assets, download_base).size(), c.kept ? 1u : 0u) << c.name << " " << c.url;
  }
}

TEST(ConvertRawAssets, DigestsAndOrder) {
  const std::string url = download_base + "v1/a.msi";
  // An unusable digest, here one of 63 characters or one with a "g", is dropped while its asset
  // stays; upper case is lowered. The asset with a refused name vanishes without disturbing the
  // order, which the distinct sizes make visible.
  const std::vector<FeedAsset> assets = {
      {"a.msi", url, 5, std::string(64, 'A')},
      {".skipped", url, 1, digest},
      {"b.msi", url, 6, std::string(63, 'a')},
      {"c.msi", url, 7, std::string(63, 'a') + "g"},
      {"d.msi", url, 8, digest},
      {"e.msi", url, 9, std::nullopt},
  };
  const std::vector<Asset> expected = {
      {"a.msi", 5, url, std::string(64, 'a')}, {"b.msi", 6, url, std::nullopt},
      {"c.msi", 7, url, std::nullopt},         {"d.msi", 8, url, digest},
      {"e.msi", 9, url, std::nullopt},
  };
  EXPECT_EQ(convert_raw_assets(assets, download_base), expected);
}

}  // namespace
}  // namespace tolvane::model
