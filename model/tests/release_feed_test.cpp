/*
 * Builds small JSON answers as strings, parses them into a ReleaseFeed and compares the result
 * with the expected feed. The helpers paste fragments unescaped into a fixed outer object, so a
 * test spells out just the members it is about. The checks tell apart an answer refused as a
 * whole, an entry dropped from its list, and a single field that falls back while its entry stays.
 * The last test calls the repository name check directly, without JSON.
 */
#include "model/release_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane::model {
namespace {

// U+2026 in UTF-8, three bytes. It is added after the cut, so a name of 81 letters comes out as 80
// letters plus these, 83 bytes in all.
const std::string ellipsis = "\xE2\x80\xA6";

// ASSERT macros need a void function, so this helper records a failed parse with EXPECT and hands
// back an empty feed. The calling test then goes on, and later failures may stem from this one.
ReleaseFeed feed_of(const std::string& text) {
  std::optional<ReleaseFeed> feed = parse_release_info_response(text);
  EXPECT_TRUE(feed.has_value()) << text;
  return feed.value_or(ReleaseFeed{});
}

// The answer with one app "Notes" whose members are `app_members`.
ReleaseFeed feed_with_app(const std::string& app_members) {
  // The key is written "Notes" here but is stored lower-cased, so tests look it up as "notes".
  return feed_of(R"({"release_info":{"apps":{"Notes":{)" + app_members + "}}}}");
}

// Escapes nothing, so the text must hold no quote, backslash or control character.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Titles are numbered from 0 to count - 1. The result starts with a single bracket, which a caller
// can cut off with substr(1) to put its own notices in front.
std::string notice_list(const std::string& prefix, int count) {
  std::string list = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) list += ",";
    list += R"({"title":")" + prefix + std::to_string(i) + R"("})";
  }
  return list + "]";
}

// The extra members are pasted straight after the last one, so a non-empty value must begin with a
// comma.
std::string rename_json(const std::string& old_name, const std::string& old_lower, const std::string& new_name,
                        const std::string& new_lower, const std::string& extra = "") {
  return R"({"old_name":)" + quoted(old_name) + R"(,"old_name_lower":)" + quoted(old_lower) + R"(,"new_name":)" +
         quoted(new_name) + R"(,"new_name_lower":)" + quoted(new_lower) + extra + "}";
}

TEST(ReleaseInfoConversion, UnreadableAndEmptyAnswers) {
  EXPECT_EQ(parse_release_info_response("  \n"), std::nullopt);
  EXPECT_EQ(parse_release_info_response(R"({"release_info":)"), std::nullopt);
  EXPECT_EQ(parse_release_info_response("null"), std::nullopt);
  // An empty object is a readable answer with nothing in it, unlike the three above.
  EXPECT_EQ(feed_of("{}"), ReleaseFeed{});
  // Times become Unix seconds; midnight UTC on 2024-01-01 is 1704067200. A text that is no time
  // leaves the field empty and keeps the feed.
  EXPECT_EQ(feed_of(R"({"release_info":{"last_fetched":"2024-01-01T00:00:00Z"}})").last_fetched, 1704067200);
  EXPECT_EQ(feed_of(R"({"release_info":{"last_fetched":"soon"}})").last_fetched, std::nullopt);
}

TEST(ReleaseInfoConversion, AppKeysAreFullyLowerCased) {
  // Four keys give three entries, because "foo" and "Foo" fall together. "foo" stands first in the
  // text yet wins, so key order decides and not text order. The literals are split because a D
  // right after \x89 would be read as a further hex digit.
  const ReleaseFeed feed =
      feed_of(R"({"release_info":{"apps":{"foo":{"repo":"kesmark/small"},"Foo":{"repo":"kesmark/big"},)"
              "\"\xC3\x89"
              "DITION\":{},\"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3\":{}}}}");
  ASSERT_EQ(feed.apps.size(), 3u);
  // "foo" sorts after "Foo", so its data wins.
  EXPECT_EQ(feed.apps.at("foo").repo, "kesmark/small");
  EXPECT_EQ(feed.apps.count("\xC3\xA9"
                            "dition"),
            1u);
  // The capital sigma at the end of the word becomes the final form, CF 82, and not the usual CF
  // 83, so lower-casing has to look at the neighbouring letters.
  EXPECT_EQ(feed.apps.count("\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"), 1u);
}

TEST(ReleaseInfoConversion, RepoNeedsExactlyOneSlash) {
  // Only the slashes are counted here: "/" passes with nothing on either side.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {R"("repo":"kesmark/notes")", "kesmark/notes"},
      {R"("repo":"/")", "/"},
      {R"("repo":"notes")", std::nullopt},
      {R"("repo":"a/b/c")", std::nullopt},
      {R"("repo":null)", std::nullopt},
      {R"("other":1)", std::nullopt},
  };
  for (const auto& [members, expected] : cases) {
    // at() throws for a missing key, so each case also requires that an unusable repo leaves the
    // app itself in the feed.
    EXPECT_EQ(feed_with_app(members).apps.at("notes").repo, expected) << members;
  }
}

TEST(ReleaseInfoConversion, LatestReleaseNeedsATagOfOneTo64Bytes) {
  const std::string fetched = R"("app_last_fetched":"2024-01-01T00:00:00Z")";
  const ReleaseFeed kept = feed_with_app(fetched + R"(,"latest_release":{"tag":")" + std::string(64, 't') + R"("})");
  ASSERT_TRUE(kept.apps.at("notes").latest_release.has_value());
  EXPECT_EQ(kept.apps.at("notes").latest_release->tag, std::string(64, 't'));

  // One byte too long, empty, missing and not a string: each loses the release, while the app and
  // its fetch time must survive.
  for (const std::string& release : {R"({"tag":")" + std::string(65, 't') + R"("})", std::string(R"({"tag":""})"),
                                     std::string("{}"), std::string(R"({"tag":5})")}) {
    const ReleaseFeed feed = feed_with_app(fetched + R"(,"latest_release":)" + release);
    ASSERT_EQ(feed.apps.count("notes"), 1u) << release;
    EXPECT_EQ(feed.apps.at("notes").latest_release, std::nullopt) << release;
    EXPECT_EQ(feed.apps.at("notes").last_fetched, 1704067200) << release;
  }
}

TEST(ReleaseInfoConversion, ReleaseFieldsAndAssetLimit) {
  std::string assets = "[";
  // Of the 310 elements, number 2 has no address, so 309 are usable and the first 300 are kept.
  // From index 2 on, index k holds element k + 1, which puts a300 at index 299.
  for (int i = 0; i < 310; ++i) {
    if (i > 0) assets += ",";
    if (i == 2) {
      assets += R"({"name":"a2"})";  // no download address: skipped, not counted
    } else {
      assets += R"({"name":"a)" + std::to_string(i) + R"(","download_url":"u)" + std::to_string(i) +
                R"(","size_bytes":)" + std::to_string(i) + R"(,"sha256":"XYZ"})";
    }
  }
  assets += R"(,{"download_url":"no-name"}])";
  const ReleaseFeed feed = feed_with_app(R"("latest_release":{"tag":"v1.0.0","published_at":"2024-01-01T00:00:00Z",)"
                                         R"("prerelease":true,"assets":)" +
                                         assets + "}");
  const FeedRelease& release = *feed.apps.at("notes").latest_release;
  // Texts that the answer leaves out become empty strings.
  EXPECT_EQ(release.name, "");
  EXPECT_EQ(release.html_url, "");
  EXPECT_EQ(release.notes_markdown, "");
  EXPECT_EQ(release.published_at, 1704067200);
  EXPECT_TRUE(release.prerelease);
  ASSERT_EQ(release.assets.size(), 300u);
  EXPECT_EQ(release.assets[1].name, "a1");
  EXPECT_EQ(release.assets[2].name, "a3");
  EXPECT_EQ(release.assets[299].name, "a300");
  // The checksum text "XYZ" arrives unchanged, so this conversion does not test it for hex digits.
  EXPECT_EQ(release.assets[299], (FeedAsset{"a300", "u300", 300, "XYZ"}));
}

TEST(ReleaseInfoConversion, AppRenames) {
  const std::string long_name(81, 'n');
  const std::string description(4000, 'd');
  // Five renames go in and three come out: the two "Gone" entries each have an empty lower-case
  // name and are dropped. An empty old_name is no such reason, since "quill" then stands in for
  // it. Descriptions are kept whole up to 4000 characters, and one of 4001 is cut to 4000 plus the
  // ellipsis.
  const ReleaseFeed feed =
      feed_of(R"({"app_renames":[)" +
              rename_json("Old App", "OLD APP", "New App", "new app",
                          R"(,"description":")" + description + R"(","renamed_at":"2024-01-01T00:00:00Z")") +
              "," + rename_json("", "quill", long_name, "scribe") + "," + rename_json("Gone", "gone", "Lost", "") +
              "," + rename_json("Gone", "", "Lost", "lost") + "," +
              rename_json("Slate", "slate", "Board", "board",
                          R"(,"renamed_at":"later","description":")" + std::string(4001, 'd') + R"(")") +
              "]}");
  ASSERT_EQ(feed.app_renames.size(), 3u);
  const AppRename& first = feed.app_renames[0];
  EXPECT_EQ(first.old_name, "Old App");
  // The answer sent "OLD APP" as the lower-case name, so the value is lowered again rather than
  // taken as sent.
  EXPECT_EQ(first.old_name_lower, "old app");
  EXPECT_EQ(first.new_name_lower, "new app");
  EXPECT_EQ(first.description, description);
  EXPECT_EQ(first.renamed_at, 1704067200);
  EXPECT_EQ(feed.app_renames[1].old_name, "quill");
  EXPECT_EQ(feed.app_renames[1].new_name, std::string(80, 'n') + ellipsis);
  EXPECT_EQ(feed.app_renames[2].renamed_at, std::nullopt);
  EXPECT_EQ(feed.app_renames[2].description, std::string(4000, 'd') + ellipsis);

  // Each kept rename also yields an announcement, in the same order. Its id is built from the
  // lower-case names, its title from the shortened display names.
  ASSERT_EQ(feed.announcements.size(), 3u);
  const Notice& notice = feed.announcements[0];
  EXPECT_EQ(notice.id, "rename:old app:new app");
  EXPECT_EQ(notice.title, "Old App is now New App");
  EXPECT_EQ(notice.body, description);
  EXPECT_EQ(notice.link, std::nullopt);
  EXPECT_EQ(notice.created_at, 1704067200);
  EXPECT_EQ(feed.announcements[1].title, "quill is now " + std::string(80, 'n') + ellipsis);
  EXPECT_EQ(feed.announcements[2].id, "rename:slate:board");
  EXPECT_EQ(feed.announcements[2].created_at, std::nullopt);
}

TEST(ReleaseInfoConversion, NoticeLimitsAndRenameNoticesLast) {
  // Announcements: 27 go in, two are blank, and the other 25 are cut to 20. The three rename
  // notices come on top of that limit, giving 23. Alerts have their own limit of 20.
  const ReleaseFeed feed =
      feed_of(R"({"important_notices":{"announcements":[{"title":" "},{"title":""},)" + notice_list("a", 25).substr(1) +
              R"(,"alerts":)" + notice_list("x", 25) + R"(},"app_renames":[)" + rename_json("A", "a", "B", "b") + "," +
              rename_json("C", "c", "D", "d") + "," + rename_json("E", "e", "F", "f") + "]}");
  ASSERT_EQ(feed.announcements.size(), 23u);
  // Blank notices are dropped before they count.
  EXPECT_EQ(feed.announcements[0].id, "announcement::a0");
  EXPECT_EQ(feed.announcements[19].id, "announcement::a19");
  EXPECT_EQ(feed.announcements[20].id, "rename:a:b");
  EXPECT_EQ(feed.announcements[22].id, "rename:e:f");
  ASSERT_EQ(feed.alerts.size(), 20u);
  EXPECT_EQ(feed.alerts[19].id, "alert::x19");
}

TEST(ReleaseInfoConversion, RepoRenamesStayWithinTheMaker) {
  // The first entry moves to another owner and is dropped. Owners are compared without regard to
  // case, but the names are stored as written, and an unreadable time does not cost the entry.
  const ReleaseFeed feed =
      feed_of(R"({"repo_renames":[{"old_name":"kesmark/a","new_name":"someone/a"},)"
              R"({"old_name":"Kesmark/Old","new_name":"KESMARK/New","renamed_at":"x"},)"
              R"({"old_name":"kesmark/b","new_name":"kesmark/c","renamed_at":"2024-01-01T00:00:00Z"}]})");
  ASSERT_EQ(feed.repo_renames.size(), 2u);
  // The time comes first in RepoRename but last in RawRepoRename, which matters when writing these
  // brace lists.
  EXPECT_EQ(feed.repo_renames[0], (RepoRename{std::nullopt, "Kesmark/Old", "KESMARK/New"}));
  EXPECT_EQ(feed.repo_renames[1], (RepoRename{1704067200, "kesmark/b", "kesmark/c"}));
}

TEST(IsMakerRepo, OwnerNameAndCharacters) {
  for (const std::string repo : {"kesmark/notes", "KesMark/notes", "KESMARK/a.b_c-9"}) {
    EXPECT_TRUE(is_maker_repo(repo)) << repo;
  }
  // The owner must match in full, so "kesmarks" fails, and the name must be one non-empty part.
  // Spaces, percent signs and non-ASCII letters are refused.
  for (const std::string repo : {"kesmark/", "kesmark", "kesmark/a/b", "other/notes", "kesmarks/notes", "/notes",
                                 "kesmark/a b", "kesmark/n%6fte", "kesmark/\xC3\xA9", "k\xC3\xA9smark/notes", ""}) {
    EXPECT_FALSE(is_maker_repo(repo)) << repo;
  }
}

}  // namespace
}  // namespace tolvane::model
