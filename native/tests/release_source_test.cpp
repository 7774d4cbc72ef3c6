#include "native/source/release_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "local_agent.h"
#include "model/records.h"
#include "test_files.h"
#include "testsupport/log_capture.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_certificate.h"
#include "testsupport/test_server.h"

namespace tolvane::native {
namespace {

namespace ts = testsupport;
using test_files::read_file;

constexpr std::int64_t kNow = 1'700'000'000;
const std::string kRepo = "kesmark/notes";
const std::string kLatest = "/repos/kesmark/notes/releases/latest";
const std::string kList = "/repos/kesmark/notes/releases";
const std::string kPage = "/kesmark/notes/releases/latest";
const std::string kSums = "/kesmark/notes/releases/download/v2.0.0/SHA256SUMS.txt";

model::Release saved_release(const std::string& tag) {
  model::Release release;
  release.tag = tag;
  release.name = "Saved " + tag;
  release.notes = "saved notes";
  release.assets = {
      {"notes.msi", 1234, "https://github.com/kesmark/notes/releases/download/" + tag + "/notes.msi", std::nullopt}};
  return release;
}

std::string logged(const ts::LogCapture& log) {
  std::string text;
  for (const std::string& line : log.messages("brindle_launcher_native::source")) text += line + "\n";
  return text;
}

ts::Answer with_etag(ts::Answer answer, const std::string& etag) {
  answer.headers.emplace_back("ETag", etag);
  return answer;
}

ts::Answer limited() {
  ts::Answer answer = ts::text_answer(R"({"message":"API rate limit exceeded"})", 403, "application/json");
  answer.headers.emplace_back("x-ratelimit-remaining", "0");
  return answer;
}

// Two HTTPS servers: the GitHub API host and GitHub's web pages.
class ReleaseSourceTest : public ::testing::Test {
 protected:
  ReleaseSourceTest() { agent.github_api_base = api.base_url() + "/"; }

  GitHubReleaseSource& source(std::map<std::string, model::Entry> cache = {}) {
    GitHubReleaseSource::Options options;
    options.web_base = web.base_url();
    options.clock = [this] { return now.load(); };
    source_ = std::make_unique<GitHubReleaseSource>(cache_path, agent, std::move(cache), options);
    return *source_;
  }

  model::Entry stored(const std::string& repo = kRepo) {
    source_->save_release_cache();
    Result<model::CacheFile> read = model::parse_cache_file(read_file(cache_path));
    EXPECT_TRUE(read.ok());
    const auto found = read->entries.find(repo);
    return found == read->entries.end() ? model::Entry{std::nullopt, std::nullopt, false, -1} : found->second;
  }

  std::shared_ptr<const ts::TestCertificate> certificate = std::make_shared<ts::TestCertificate>();
  ts::TestServer api{certificate};
  ts::TestServer web{certificate};
  HttpAgent agent = local_agent(certificate->ca_file());
  ts::TempDir dir;
  std::filesystem::path cache_path = dir / "releases.json";
  std::atomic<std::int64_t> now = kNow;
  std::unique_ptr<GitHubReleaseSource> source_;
};

TEST_F(ReleaseSourceTest, ApiAnswers) {
  const model::Entry saved_plain{"\"e1\"", saved_release("v1.0.0"), false, 100};
  const model::Entry saved_pre{"\"p1\"", saved_release("v1.1.0-beta"), true, 100};
  struct Case {
    std::string name;
    std::optional<model::Entry> saved;
    bool prereleases;
    ts::Answer answer;
    // what is expected
    std::optional<std::string> condition;
    std::optional<std::string> tag;  // of the answered release; none with `error` empty: no release
    std::string error;
    SourceStatus status;
    std::optional<model::Entry> entry;  // the remembered entry afterwards; none: nothing remembered
  };
  const std::string latest_body = R"({"tag_name":"v2.0.0","name":"Two"})";
  const std::string list_body = R"([{"tag_name":"v2.0.0"},{"tag_name":"v2.1.0-rc.1","prerelease":true}])";
  model::Entry refreshed = saved_plain;
  refreshed.fetched_at = kNow;
  const Case cases[] = {
      {"fresh", std::nullopt, false, with_etag(ts::text_answer(latest_body), "\"e2\""), std::nullopt, "v2.0.0", "",
       SourceStatus::Api, std::nullopt},
      {"fresh replaces", saved_plain, false, ts::text_answer(latest_body), "\"e1\"", "v2.0.0", "", SourceStatus::Api,
       std::nullopt},
      {"not modified", saved_plain, false, ts::text_answer("", 304), "\"e1\"", "v1.0.0", "", SourceStatus::Api,
       refreshed},
      {"not modified unsaved", std::nullopt, false, ts::text_answer("", 304), std::nullopt, std::nullopt,
       "GitHub said nothing changed, but there's no saved answer", SourceStatus::Fallback, std::nullopt},
      {"other kind unused", saved_pre, false, ts::text_answer("", 304), std::nullopt, std::nullopt,
       "GitHub said nothing changed, but there's no saved answer", SourceStatus::Fallback, saved_pre},
      {"not found", saved_plain, false, ts::text_answer("gone", 404), "\"e1\"", std::nullopt, "", SourceStatus::Api,
       model::Entry{std::nullopt, std::nullopt, false, kNow}},
      {"server error falls back", saved_plain, false, ts::text_answer("oops", 500), "\"e1\"", "v1.0.0", "",
       SourceStatus::Fallback, saved_plain},
      {"unreadable falls back", saved_plain, false, ts::text_answer("{\"tag_name\":5}"), "\"e1\"", "v1.0.0", "",
       SourceStatus::Fallback, saved_plain},
      {"unreadable unsaved", std::nullopt, false, ts::text_answer("{\"tag_name\":5}"), std::nullopt, std::nullopt,
       "no release found", SourceStatus::Fallback, std::nullopt},
      {"pre-release list", saved_pre, true, with_etag(ts::text_answer(list_body), "\"p2\""), "\"p1\"", "v2.1.0-rc.1",
       "", SourceStatus::Api, std::nullopt},
      {"pre-release entry not modified", saved_pre, true, ts::text_answer("", 304), "\"p1\"", "v1.1.0-beta", "",
       SourceStatus::Api, model::Entry{saved_pre.etag, saved_pre.release, true, kNow}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api.clear_requests();
    const ts::Answer answer = c.answer;
    api.on("GET", c.prereleases ? kList : kLatest, [answer](const ts::Request&) { return answer; });
    std::map<std::string, model::Entry> cache;
    if (c.saved) cache.emplace(kRepo, *c.saved);
    GitHubReleaseSource& s = source(cache);

    const ReleaseLookup lookup = s.fetch_releases(kRepo, c.prereleases);
    EXPECT_EQ(lookup.status, c.status);
    if (!c.error.empty()) {
      ASSERT_FALSE(lookup.answer.ok());
      EXPECT_EQ(lookup.answer.error(), c.error);
    } else {
      ASSERT_TRUE(lookup.answer.ok()) << lookup.answer.error();
      EXPECT_EQ(*lookup.answer ? std::optional<std::string>((*lookup.answer)->tag) : std::nullopt, c.tag);
    }
    const std::vector<ts::Request> requests = api.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, c.prereleases ? kList + "?per_page=30" : kLatest);
    EXPECT_EQ(
        requests[0].has_header("If-None-Match") ? std::optional(requests[0].header("If-None-Match")) : std::nullopt,
        c.condition);
    const model::Entry after = stored();
    if (c.entry) {
      EXPECT_EQ(after, *c.entry);
    } else if (c.status == SourceStatus::Api) {
      EXPECT_EQ(after.fetched_at, kNow);
      EXPECT_EQ(after.prereleases, c.prereleases);
      EXPECT_EQ(after.release ? std::optional(after.release->tag) : std::nullopt, c.tag);
    } else {
      EXPECT_EQ(after.fetched_at, -1) << "nothing remembered";
    }
  }
  // The entity tag of a fresh answer is remembered for the next request.
  api.on("GET", kLatest,
         [latest_body](const ts::Request&) { return with_etag(ts::text_answer(latest_body), "\"e9\""); });
  GitHubReleaseSource& s = source();
  (void)s.fetch_releases(kRepo, false);
  EXPECT_EQ(stored().etag, std::optional<std::string>("\"e9\""));
}

TEST_F(ReleaseSourceTest, RateLimitedPaths) {
  const model::Entry saved_v2{"\"e1\"", saved_release("v2.0.0"), false, 100};
  const model::Entry saved_v1{"\"e1\"", saved_release("v1.0.0"), false, 100};
  const model::Entry saved_pre{"\"p1\"", saved_release("v1.1.0-beta"), true, 100};
  const std::string tag_page = "https://github.com/kesmark/notes/releases/tag/v2.0.0";
  const std::string digest(64, 'c');
  struct Case {
    std::string name;
    std::optional<model::Entry> saved;
    bool prereleases;
    ts::Answer page;  // the redirect probe's answer
    std::optional<ts::Answer> sums;
    std::optional<std::string> tag;
    std::string error;
    SourceStatus status;
    std::size_t web_requests;
    std::optional<std::vector<model::Asset>> assets;  // of the answered release
    bool stores;                                      // a new entry is remembered (prereleases false, no etag)
  };
  const std::vector<model::Asset> from_sums{
      {"notes.msi", 0, "https://github.com/kesmark/notes/releases/download/v2.0.0/notes.msi", digest},
      {"SHA256SUMS.txt", 0, "https://github.com/kesmark/notes/releases/download/v2.0.0/SHA256SUMS.txt", std::nullopt}};
  const std::vector<model::Asset> sums_only{from_sums[1]};
  const Case cases[] = {
      {"pre-releases use the saved entry", saved_pre, true, ts::text_answer("", 500), std::nullopt, "v1.1.0-beta", "",
       SourceStatus::Fallback, 0, std::nullopt, false},
      {"pre-releases with nothing saved", saved_v1, true, ts::text_answer("", 500), std::nullopt, std::nullopt,
       "GitHub's request limit was reached", SourceStatus::Fallback, 0, std::nullopt, false},
      {"the saved tag", saved_v2, false, ts::redirect_answer(302, tag_page), std::nullopt, "v2.0.0", "",
       SourceStatus::Pages, 1, saved_release("v2.0.0").assets, false},
      {"a new tag with checksums", saved_v1, false, ts::redirect_answer(302, tag_page),
       ts::text_answer(digest + "  notes.msi\n"), "v2.0.0", "", SourceStatus::Pages, 2, from_sums, true},
      {"a new tag without checksums", std::nullopt, false, ts::redirect_answer(302, tag_page), ts::text_answer("", 404),
       "v2.0.0", "", SourceStatus::Pages, 2, sums_only, true},
      {"no latest release", saved_v1, false, ts::text_answer("", 404), std::nullopt, std::nullopt, "",
       SourceStatus::Pages, 1, std::nullopt, false},
      {"a redirect elsewhere", saved_v1, false, ts::redirect_answer(302, "https://github.com/login"), std::nullopt,
       std::nullopt, "", SourceStatus::Pages, 1, std::nullopt, false},
      {"the page fails", saved_v1, false, ts::text_answer("", 500), std::nullopt, "v1.0.0", "", SourceStatus::Fallback,
       1, std::nullopt, false},
      {"the checksums fail", std::nullopt, false, ts::redirect_answer(302, tag_page), ts::text_answer("", 500),
       std::nullopt, "GitHub's request limit was reached", SourceStatus::Fallback, 2, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api.clear_requests();
    web.clear_requests();
    api.on("GET", kLatest, [](const ts::Request&) { return limited(); });
    api.on("GET", kList, [](const ts::Request&) { return limited(); });
    const ts::Answer page = c.page;
    web.on("GET", kPage, [page](const ts::Request&) { return page; });
    const ts::Answer sums = c.sums.value_or(ts::text_answer("", 599));
    web.on("GET", kSums, [sums](const ts::Request&) { return sums; });
    std::map<std::string, model::Entry> cache;
    if (c.saved) cache.emplace(kRepo, *c.saved);
    GitHubReleaseSource& s = source(cache);
    ts::LogCapture log;

    const ReleaseLookup lookup = s.fetch_releases(kRepo, c.prereleases);
    EXPECT_EQ(lookup.status, c.status);
    if (!c.error.empty()) {
      ASSERT_FALSE(lookup.answer.ok());
      EXPECT_EQ(lookup.answer.error(), c.error);
    } else {
      ASSERT_TRUE(lookup.answer.ok()) << lookup.answer.error();
      EXPECT_EQ(*lookup.answer ? std::optional<std::string>((*lookup.answer)->tag) : std::nullopt, c.tag);
      if (c.assets) {
        EXPECT_EQ((*lookup.answer)->assets, *c.assets);
      }
    }
    EXPECT_EQ(s.rate_limited_now(), std::optional<std::int64_t>(kNow + 900));
    EXPECT_EQ(api.requests().size(), 1u);
    const std::vector<ts::Request> pages = web.requests();
    ASSERT_EQ(pages.size(), c.web_requests);
    if (!pages.empty()) {
      EXPECT_EQ(pages[0].method, "HEAD");
    }
    if (c.status == SourceStatus::Fallback && c.web_requests > 0) {
      EXPECT_NE(logged(log).find("kesmark/notes: release pages: "), std::string::npos) << logged(log);
    }
    const model::Entry after = stored();
    if (c.stores) {
      EXPECT_EQ(after, (model::Entry{std::nullopt, lookup.answer.ok() ? *lookup.answer : std::nullopt, false, kNow}));
    } else if (c.saved) {
      EXPECT_EQ(after, *c.saved) << "nothing changed";
    } else {
      EXPECT_EQ(after.fetched_at, -1) << "nothing remembered";
    }

    // While limited, further calls ask no API at all.
    (void)s.fetch_releases(kRepo, c.prereleases);
    EXPECT_EQ(api.requests().size(), 1u);
  }
}

TEST_F(ReleaseSourceTest, TheLimitEndsAtItsSecond) {
  ts::Answer answer = limited();
  answer.headers.emplace_back("x-ratelimit-reset", std::to_string(kNow + 50));
  api.on("GET", kList, [answer](const ts::Request&) { return answer; });
  GitHubReleaseSource& s = source();
  EXPECT_FALSE(s.rate_limited_now());
  (void)s.fetch_releases(kRepo, true);
  now = kNow + 49;
  EXPECT_EQ(s.rate_limited_now(), std::optional<std::int64_t>(kNow + 50));
  now = kNow + 50;
  EXPECT_EQ(s.rate_limited_now(), std::nullopt);
  // Once past, the API is asked again.
  (void)s.fetch_releases(kRepo, true);
  EXPECT_EQ(api.requests().size(), 2u);
}

TEST_F(ReleaseSourceTest, CachedReleasesMatchTheFlag) {
  std::map<std::string, model::Entry> cache{{kRepo, model::Entry{std::nullopt, saved_release("v1.0.0"), false, 1}},
                                            {"kesmark/empty", model::Entry{std::nullopt, std::nullopt, true, 1}}};
  GitHubReleaseSource& s = source(cache);
  EXPECT_EQ(s.cached_releases(kRepo, false), std::optional<ReleaseAnswer>(saved_release("v1.0.0")));
  EXPECT_EQ(s.cached_releases(kRepo, true), std::nullopt);
  EXPECT_EQ(s.cached_releases("kesmark/empty", true), std::optional<ReleaseAnswer>(ReleaseAnswer()));
  EXPECT_EQ(s.cached_releases("Kesmark/Notes", false), std::nullopt);
  EXPECT_TRUE(api.requests().empty());
}

TEST_F(ReleaseSourceTest, SavingAndLoadingTheCache) {
  source().save_release_cache();
  EXPECT_EQ(read_file(cache_path), R"({"entries":{}})");

  std::map<std::string, model::Entry> cache{{kRepo, model::Entry{"\"e\"", saved_release("v1.0.0"), false, 7}}};
  source(cache).save_release_cache();
  std::shared_ptr<ReleaseSource> loaded = load_release_cache(cache_path, agent);
  EXPECT_EQ(loaded->cached_releases(kRepo, false), std::optional<ReleaseAnswer>(saved_release("v1.0.0")));
  EXPECT_EQ(loaded->rate_limited_now(), std::nullopt);

  test_files::write_file(dir.path(), "releases.json", "{\"entries\":");
  EXPECT_EQ(load_release_cache(cache_path, agent)->cached_releases(kRepo, false), std::nullopt);

  // A failed save is logged and leaves the file in place.
  std::filesystem::create_directories(dir / "blocked" / "releases.json");
  GitHubReleaseSource blocked(dir / "blocked" / "releases.json", agent, cache, {});
  ts::LogCapture log;
  blocked.save_release_cache();
  EXPECT_NE(logged(log).find("release cache: couldn't replace"), std::string::npos) << logged(log);
}

// Workers fetching and saving side by side never leave a torn releases.json behind.
TEST_F(ReleaseSourceTest, ConcurrentFetchesAndSavesKeepTheFileWhole) {
  api.on_any([](const ts::Request& request) {
    const std::string name = request.path.substr(std::string("/repos/kesmark/").size());
    const std::string repo_name = name.substr(0, name.find('/'));
    return with_etag(ts::text_answer(R"({"tag_name":"v1.0.0","name":")" + repo_name + R"(","body":")" +
                                     std::string(20'000, 'n') + R"("})"),
                     "\"" + repo_name + "\"");
  });
  GitHubReleaseSource& s = source();
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&s, w] {
      for (int i = 0; i < 5; ++i) {
        const ReleaseLookup lookup = s.fetch_releases("kesmark/app" + std::to_string(w * 5 + i), false);
        EXPECT_EQ(lookup.status, SourceStatus::Api);
        s.save_release_cache();
      }
    });
  }
  std::atomic<bool> done = false;
  std::thread reader([&] {
    while (!done) {
      const std::string text = test_files::read_file_if_present(cache_path);
      if (!text.empty()) {
        EXPECT_TRUE(model::parse_cache_file(text).ok()) << text.size();
      }
    }
  });
  for (auto& worker : workers) worker.join();
  done = true;
  reader.join();
  s.save_release_cache();
  Result<model::CacheFile> file = model::parse_cache_file(read_file(cache_path));
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_EQ(file->entries.size(), 20u);
}

}  // namespace
}  // namespace tolvane::native
