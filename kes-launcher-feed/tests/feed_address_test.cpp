/*
 * Pins down which addresses the feed accepts and how it derives further addresses from them. The
 * common policy is https to a host, plain http to loopback only, and no user name, query or
 * fragment; the tables for joins, artifact references and channel locations repeat those bad
 * shapes, because each entry point has to refuse them with FeedError::InvalidUrl. Environment
 * cases pass in a lookup of their own, so the tests leave the process environment alone and do not
 * depend on each other's order. Product source and repository addresses also take a flag that
 * decides whether loopback http is allowed.
 */
#include "feed/feed_address.h"
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::feed {
namespace {

// An environment of the test's own, read through the same seam as the process environment.
platform::EnvironmentLookup environment_of(std::map<std::string, std::string, std::less<>> values) {
  // The map is moved into the lambda, so the lookup owns its values and stays usable after this
  // function returns. A missing name gives nullopt while a name set to "" gives an empty string,
  // and tests below depend on that difference.
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    // The std::less<> comparator lets find take the string_view directly, without building a
    // std::string key.
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

TEST(FeedAddress, PolicyAcceptsHttpsAndLoopbackHttpOnly) {
  const std::pair<std::string_view, bool> cases[] = {
      {"https://download.example.com", true},
      {"https://download.example.com/channel/beta/index.json", true},
      {"HTTPS://Download.Example.COM:8443/a", true},
      {"https://@example.com/", true},  // an empty user name is no user name
      {"http://localhost/", true},
      {"http://LOCALHOST:8080/x", true},
      {"http://127.0.0.1:1/", true},
      {"http://127.1/", true},  // read as 127.0.0.1 before the test
      {"http://[::1]:65535/", true},
      {"http://[0:0:0:0:0:0:0:1]/", true},
      {"http://example.com/", false},
      {"http://127.0.0.2/", false},
      {"http://localhost.example.com/", false},
      {"ftp://example.com/", false},
      {"wss://example.com/", false},
      {"file:///tmp/index.json", false},
      {"https://example.com/?", false},
      {"https://example.com/?a=1", false},
      {"https://example.com/#", false},
      {"https://example.com/#top", false},
      {"https://user@example.com/", false},
      {"https://user:pw@example.com/", false},
      {"https://:pw@example.com/", false},
      {"https:///example.com/", false},
      {"example.com", false},
      {"", false},
  };
  for (const auto& [text, ok] : cases) {
    Result<Url, FeedError> url = parse_feed_url(text);
    EXPECT_EQ(url.ok(), ok) << text;
    // The second ok() check keeps error() from being read on an address that was wrongly accepted;
    // that mismatch is already recorded above, and the loop goes on to the next row.
    if (!ok && !url.ok()) {
      EXPECT_EQ(url.error(), FeedError::InvalidUrl) << text;
    }
  }
}

TEST(FeedAddress, SafeRelativePaths) {
  // The limit is inclusive: 2048 characters pass and 2049 fail.
  const std::string longest(2048, 'a');
  // A segment is refused when it is empty or exactly "." or "..", while "..." passes as an
  // ordinary name. The percent sign is refused as such, so "%2f" cannot turn into a slash in a
  // later decoding step. The last row gives its length as 3, otherwise the string would end at the
  // zero byte and test only "a".
  const std::pair<std::string, bool> cases[] = {
      {"a", true},
      {"apps/Vellum-1.2_3.msi", true},
      {"a.b/c..d/...", true},  // dots inside a segment are fine
      {longest, true},
      {longest + "a", false},
      {"", false},
      {"/a", false},
      {"a/", false},
      {"a//b", false},
      {"./a", false},
      {"a/./b", false},
      {"a/..", false},
      {"../a", false},
      {"..", false},
      {"a b", false},
      {"a\\b", false},
      {"a%2fb", false},
      {"a?b", false},
      {"a#b", false},
      {"a:b", false},
      {"caf\xC3\xA9", false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& [path, safe] : cases) EXPECT_EQ(is_safe_relative_path(path), safe) << path;
}

TEST(FeedAddress, JoinDropsTrailingSlashesOfTheBase) {
  EXPECT_EQ(*join_url("https://h.example", "a/b.msi"), "https://h.example/a/b.msi");
  // All trailing slashes go and a single one is put back, so three give the same address as none.
  EXPECT_EQ(*join_url("https://h.example///", "a/b.msi"), "https://h.example/a/b.msi");
  EXPECT_EQ(*join_url("https://h.example/mirror/", "a"), "https://h.example/mirror/a");
  // The base is checked but written as given.
  EXPECT_EQ(*join_url("HTTPS://H.example", "a"), "HTTPS://H.example/a");
  EXPECT_EQ(*join_url("http://localhost:8080", "a"), "http://localhost:8080/a");

  // Either side can fail the join: the first two rows have a bad path on a good base, the other
  // three a bad base with a good path. The error is the same, so it does not tell which side was
  // at fault.
  EXPECT_EQ(join_url("https://h.example", "../a").error(), FeedError::InvalidUrl);
  EXPECT_EQ(join_url("https://h.example", "/a").error(), FeedError::InvalidUrl);
  EXPECT_EQ(join_url("http://h.example", "a").error(), FeedError::InvalidUrl);
  EXPECT_EQ(join_url("https://h.example/?x", "a").error(), FeedError::InvalidUrl);
  EXPECT_EQ(join_url("", "a").error(), FeedError::InvalidUrl);
}

TEST(FeedAddress, ArtifactReferencesBecomeRelativePaths) {
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"releases/app/manifest.json", "releases/app/manifest.json"},
      {"https://other-host.example/releases/app/manifest.json", "releases/app/manifest.json"},
      {"https://H.EXAMPLE:8443/Releases/M.json", "Releases/M.json"},
      {"http://127.0.0.1:9000/m.json", "m.json"},
      {"https://h.example/a?x", std::nullopt},
      {"https://h.example/a?", std::nullopt},
      {"https://h.example/a#x", std::nullopt},
      {"https://h.example/a#", std::nullopt},
      {"https://h.example/a%2Fb", std::nullopt},
      {"https://h.example/%2e%2e/a", std::nullopt},
      {"https://h.example\\a", std::nullopt},
      {"https://h.example/a\\b", std::nullopt},
      {"https://h.example/a/../b", std::nullopt},  // resolved away by the reader: refused
      {"https://h.example/./b", std::nullopt},
      {"https://h.example//b", std::nullopt},
      {"https://h.example/", std::nullopt},
      {"https://h.example", std::nullopt},
      {"https://h.example/a/", std::nullopt},
      {"http://h.example/a", std::nullopt},
      {"https://user@h.example/a", std::nullopt},
      {"ftp://h.example/a", std::nullopt},
      {"/releases/m.json", std::nullopt},
      {"../m.json", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [reference, path] : cases) {
    Result<std::string, FeedError> resolved = resolve_artifact_url(reference);
    if (path) {
      // ASSERT ends the test here, since the next line would otherwise read a value that a failed
      // result does not hold.
      ASSERT_TRUE(resolved.ok()) << reference;
      EXPECT_EQ(*resolved, *path) << reference;
    } else {
      // Reading *resolved in the message is valid because the message is built only when the
      // assertion fails, which means a value is present.
      ASSERT_FALSE(resolved.ok()) << reference << " gave " << *resolved;
      EXPECT_EQ(resolved.error(), FeedError::InvalidUrl) << reference;
    }
  }
}

TEST(FeedAddress, ChannelLocations) {
  const ChannelFeed bare{"https://mirror.example", "https://mirror.example/channel/beta/index.json",
                         "https://mirror.example/channel/beta/index.json.sig"};
  // Five spellings of one mirror must give equal records: trailing slashes are trimmed, and a full
  // index address is cut back to its base before the index and signature addresses are built.
  for (const std::string_view base :
       {"https://mirror.example", "https://mirror.example/", "https://mirror.example///",
        "https://mirror.example/channel/beta/index.json", "https://mirror.example/channel/beta/index.json/"}) {
    Result<ChannelFeed, FeedError> feed = channel_feed_urls(base);
    ASSERT_TRUE(feed.ok()) << base;
    EXPECT_EQ(*feed, bare) << base;
  }

  Result<ChannelFeed, FeedError> nested = channel_feed_urls("http://localhost:8080/mirror/");
  ASSERT_TRUE(nested.ok());
  // A folder in the base is kept, so a mirror need not sit at the root of its host.
  EXPECT_EQ(nested->base, "http://localhost:8080/mirror");
  EXPECT_EQ(nested->index_url, "http://localhost:8080/mirror/channel/beta/index.json");

  // The index ending is removed once; slashes before it stay with the base, and the join drops them.
  Result<ChannelFeed, FeedError> doubled = channel_feed_urls("https://mirror.example//channel/beta/index.json");
  ASSERT_TRUE(doubled.ok());
  EXPECT_EQ(doubled->base, "https://mirror.example/");
  EXPECT_EQ(doubled->index_url, bare.index_url);

  // nullopt means that no base was given and selects the built-in one; the empty string in the
  // loop below counts as a given base and is refused.
  Result<ChannelFeed, FeedError> builtin = channel_feed_urls(std::nullopt);
  ASSERT_TRUE(builtin.ok());
  EXPECT_EQ(builtin->base, "https://download.kesmark.com");
  EXPECT_EQ(builtin->base, builtin_channel_base());
  EXPECT_EQ(builtin->index_url, "https://download.kesmark.com/channel/beta/index.json");
  EXPECT_EQ(builtin->signature_url, builtin->index_url + ".sig");

  for (const std::string_view base : {"", "http://mirror.example", "https://mirror.example/?x", "ftp://mirror.example",
                                      "https://u:p@mirror.example", "mirror.example"}) {
    Result<ChannelFeed, FeedError> feed = channel_feed_urls(base);
    ASSERT_FALSE(feed.ok()) << base;
    EXPECT_EQ(feed.error(), FeedError::InvalidUrl) << base;
  }
}

TEST(FeedAddress, ChannelFromTheEnvironment) {
  Result<ChannelFeed, FeedError> unset = channel_feed_from_env(environment_of({}));
  ASSERT_TRUE(unset.ok());
  EXPECT_EQ(unset->base, builtin_channel_base());

  Result<ChannelFeed, FeedError> mirror =
      channel_feed_from_env(environment_of({{"TOLVANE_FEED", "http://127.0.0.1:9000/"}}));
  ASSERT_TRUE(mirror.ok());
  EXPECT_EQ(mirror->base, "http://127.0.0.1:9000");
  EXPECT_EQ(mirror->index_url, "http://127.0.0.1:9000/channel/beta/index.json");

  // Set but empty is no fallback to the built-in channel.
  Result<ChannelFeed, FeedError> empty = channel_feed_from_env(environment_of({{"TOLVANE_FEED", ""}}));
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error(), FeedError::InvalidUrl);
  // The loopback rule holds for a mirror named in the environment too, and a refused value yields
  // an error, not the built-in channel.
  EXPECT_FALSE(channel_feed_from_env(environment_of({{"TOLVANE_FEED", "http://mirror.example"}})).ok());
}

TEST(FeedAddress, UnsignedSwitchIsExactlyOne) {
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {"1", true},   {std::nullopt, false}, {"", false},    {"0", false},   {"01", false},
      {"1 ", false}, {" 1", false},         {"1\n", false}, {"yes", false}, {"true", false},
  };
  for (const auto& [value, on] : cases) {
    std::map<std::string, std::string, std::less<>> values;
    // The unset case leaves the name out of the map altogether; storing "" for it would only
    // repeat the set-but-empty row.
    if (value) values.emplace("TOLVANE_ALLOW_UNSIGNED", *value);
    EXPECT_EQ(allow_unsigned_from_env(environment_of(values)), on) << value.value_or("(unset)");
  }
}

TEST(FeedAddress, SwitchesAreReadAtEveryCall) {
  bool on = true;
  // The lookup captures the flag by reference, so flipping it below changes the answer to the next
  // call. If the first result were cached, the second expectation would fail.
  const platform::EnvironmentLookup changing = [&](std::string_view name) -> std::optional<std::string> {
    if (name == kAllowUnsignedVariable) return std::string(on ? "1" : "0");
    return std::nullopt;
  };
  EXPECT_TRUE(allow_unsigned_from_env(changing));
  on = false;
  EXPECT_FALSE(allow_unsigned_from_env(changing));
}

TEST(FeedAddress, ChannelOfAProductSourceIndex) {
  // The second argument is the loopback http flag, which has no bearing on https addresses. The
  // base is the text before "/channel/", here ending in "/apps".
  Result<ChannelFeed, FeedError> feed =
      channel_feed_from_index_url("https://cdn.example/apps/channel/beta/index.json", false);
  ASSERT_TRUE(feed.ok());
  EXPECT_EQ(*feed, (ChannelFeed{"https://cdn.example/apps", "https://cdn.example/apps/channel/beta/index.json",
                                "https://cdn.example/apps/channel/beta/index.json.sig"}));

  // The last "/channel/" folder counts.
  EXPECT_EQ(channel_feed_from_index_url("https://cdn.example/channel/a/channel/b/index.json", false)->base,
            "https://cdn.example/channel/a");
  // Without one, the base is the origin: scheme, host and a non-default port.
  EXPECT_EQ(channel_feed_from_index_url("https://CDN.example:8443/feeds/index.json", false)->base,
            "https://cdn.example:8443");
  // 443 is the default port of https and disappears from the origin, whereas 8443 above stays. The
  // host comes back in lower case there, unlike in join_url, which keeps the base as written.
  EXPECT_EQ(channel_feed_from_index_url("https://cdn.example:443/feeds/index.json", false)->base,
            "https://cdn.example");
  // A host named "channel" is not a folder.
  EXPECT_EQ(channel_feed_from_index_url("https://channel/index.json", false)->base, "https://channel");

  // Loopback http only with the flag.
  EXPECT_EQ(channel_feed_from_index_url("http://127.0.0.1:9000/channel/beta/index.json", false).error(),
            FeedError::InvalidUrl);
  // The flag widens the policy for loopback hosts only; http to cdn.example is still refused with
  // it set.
  EXPECT_EQ(channel_feed_from_index_url("http://127.0.0.1:9000/channel/beta/index.json", true)->base,
            "http://127.0.0.1:9000");
  EXPECT_EQ(channel_feed_from_index_url("http://cdn.example/channel/beta/index.json", true).error(),
            FeedError::InvalidUrl);
  EXPECT_EQ(channel_feed_from_index_url("https://cdn.example/channel/index.json?x", false).error(),
            FeedError::InvalidUrl);
}

TEST(FeedAddress, RepositoryAddresses) {
  // The limit covers the whole address here, not just the path: the prefix takes 18 characters,
  // which leaves 2030 letters to reach 2048. The row with one more letter has to fail.
  const std::string long_path(2048 - std::string_view("https://h.example/").size(), 'a');
  // The text is an owning std::string because two rows are concatenated at run time; a string_view
  // would be left pointing into destroyed temporaries. The byte escapes spell UTF-8 sequences, so
  // the rows show that control and space characters beyond ASCII are refused as well, and so is
  // 0xFF, which cannot occur in valid UTF-8.
  const struct {
    std::string text;
    bool loopback_flag;
    bool ok;
  } cases[] = {
      {"https://repo.example/kesmark.json", false, true},
      {"HTTPS://REPO.EXAMPLE/kesmark.json", false, true},
      {"https://h.example/" + long_path, false, true},
      {"https://h.example/" + long_path + "a", false, false},
      {"http://127.0.0.1/repo.json", true, true},
      {"http://127.0.0.1:8080/repo.json", true, true},
      {"http://127.0.0.1/repo.json", false, false},
      {"http://localhost/repo.json", true, true},
      {"http://[::1]/repo.json", true, true},
      {"http://repo.example/repo.json", true, false},
      {"https://user@repo.example/", false, false},
      {"https://user:pw@repo.example/", false, false},
      {"https://repo.example/?q", false, false},
      {"https://repo.example/#f", false, false},
      {"https://repo.example/a b", false, false},
      {"https://repo.example/a\tb", false, false},
      {"https://repo.example/a\\b", false, false},
      {"https://repo.example/\xC2\x85", false, false},      // U+0085, a C1 control
      {"https://repo.example/\xC2\xA0", false, false},      // U+00A0, white space
      {"https://repo.example/\xE3\x80\x80", false, false},  // U+3000, white space
      {"https://repo.example/\xFF", false, false},
      {"ftp://repo.example/", false, false},
      {"repo.example/kesmark.json", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validate_repository_url(c.text, c.loopback_flag), c.ok) << c.text << " flag " << c.loopback_flag;
  }
}

}  // namespace
}  // namespace tolvane::feed
