/*
 * Checks what build_http_agent makes of two callbacks, one that reports catalog mode and one that
 * looks up environment variables. A helper supplies both and records how they are used; the tests
 * then read limits, redirects, proxy and token from the finished agent. No request is sent.
 */
#include "native/http/http_agent.h"

#include <gtest/gtest.h>

#include <map>

namespace tolvane::native {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct Built {
  HttpAgent agent;
  std::vector<std::string> asked;  // environment variables looked up, in order
  int mode_queries = 0;
};

// Both callbacks refer to the local result, so they are valid only while this function runs, and
// the recorded calls are those made during the build.
Built build(bool catalog_mode, std::map<std::string, std::string> env) {
  Built built;
  AgentSetup setup;
  setup.catalog_mode = [&built, catalog_mode] {
    ++built.mode_queries;
    return catalog_mode;
  };
  setup.environment = [&built, env](std::string_view name) -> std::optional<std::string> {
    // Recorded before the search, so that look-ups of unset variables are seen too.
    built.asked.emplace_back(name);
    const auto it = env.find(std::string(name));
    // An unset variable gives nullopt, which keeps it apart from one that is set but empty.
    return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  Result<HttpAgent> agent = build_http_agent(setup);
  EXPECT_TRUE(agent.ok());
  built.agent = std::move(*agent);
  return built;
}

TEST(BuildHttpAgent, GivesEachConfigurationItsLimits) {
  const Built built = build(false, {});
  const HttpClientConfig& general = built.agent.general_agent.config();
  const HttpClientConfig& feed = built.agent.feed_agent.config();
  const HttpClientConfig& no_redirect = built.agent.no_redirect_agent.config();
  const HttpClientConfig& download = built.agent.download_agent.config();

  EXPECT_EQ(general.total_limit, seconds(20));
  EXPECT_EQ(general.max_redirects, 10);
  EXPECT_EQ(feed.total_limit, seconds(10));
  EXPECT_EQ(feed.connect_limit, seconds(5));
  EXPECT_EQ(feed.max_redirects, 10);
  EXPECT_EQ(no_redirect.total_limit, seconds(20));
  EXPECT_EQ(no_redirect.max_redirects, 0);
  // A download has limits for its separate phases and leaves the total at zero.
  EXPECT_EQ(download.total_limit, milliseconds(0));
  EXPECT_EQ(download.connect_limit, seconds(20));
  EXPECT_EQ(download.head_limit, seconds(60));
  EXPECT_EQ(download.body_limit, seconds(300));
  EXPECT_EQ(download.max_redirects, 10);
  for (const HttpClientConfig* config : {&general, &feed, &no_redirect, &download}) {
    EXPECT_EQ(config->user_agent, "Tolvane/0.4.1");
    EXPECT_FALSE(config->proxy);
  }
  // Three configurations and the token each ask for the mode.
  EXPECT_EQ(built.mode_queries, 4);
}

TEST(BuildHttpAgent, FollowsNoRedirectsAndReadsNoTokenInCatalogMode) {
  const Built built = build(true, {{"BRINDLE_LAUNCHER_GITHUB_TOKEN", "secret"}});
  EXPECT_EQ(built.agent.general_agent.config().max_redirects, 0);
  EXPECT_EQ(built.agent.feed_agent.config().max_redirects, 0);
  EXPECT_EQ(built.agent.download_agent.config().max_redirects, 0);
  EXPECT_FALSE(built.agent.github_token);
  // The token must not even be looked up; reading it and then dropping it would fail here.
  EXPECT_EQ(std::count(built.asked.begin(), built.asked.end(), "BRINDLE_LAUNCHER_GITHUB_TOKEN"), 0);
}

TEST(BuildHttpAgent, WithoutAModeQueryTakesCatalogMode) {
  AgentSetup setup;
  // Each name gets an answer, so a token would be found if it were read. The missing mode callback
  // alone keeps it out.
  setup.environment = [](std::string_view) { return std::optional<std::string>("x"); };
  Result<HttpAgent> agent = build_http_agent(setup);
  ASSERT_TRUE(agent.ok());
  EXPECT_EQ(agent->general_agent.config().max_redirects, 0);
  EXPECT_FALSE(agent->github_token);
}

TEST(BuildHttpAgent, TrimsTheTokenAndTakesBlankOrBrokenTextAsNone) {
  // Trimming covers Unicode spaces, here the ideographic and the no-break space, as well as ASCII
  // ones. The byte FF cannot occur in UTF-8 and voids the whole token instead of being cut off.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"  ghp_abc \t\n", "ghp_abc"}, {"\u3000ghp_abc\u00A0", "ghp_abc"}, {"   ", std::nullopt}, {"", std::nullopt},
      {"ghp_\xFF", std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(build(false, {{"BRINDLE_LAUNCHER_GITHUB_TOKEN", value}}).agent.github_token, expected) << value;
  }
  EXPECT_FALSE(build(false, {}).agent.github_token);
}

TEST(BuildHttpAgent, SharesTheChosenProxyWithEveryConfiguration) {
  // The no_proxy list travels inside the proxy settings as its bypass list, so it has to reach all
  // four clients together with the host.
  const Built built = build(false, {{"https_proxy", "http://proxy.corp:3128"}, {"no_proxy", "localhost"}});
  for (const HttpClient* client : {&built.agent.general_agent, &built.agent.feed_agent, &built.agent.no_redirect_agent,
                                   &built.agent.download_agent}) {
    ASSERT_TRUE(client->config().proxy);
    EXPECT_EQ(client->config().proxy->host, "proxy.corp");
    EXPECT_EQ(client->config().proxy->bypass, std::vector<std::string>{"localhost"});
  }
}

}  // namespace
}  // namespace tolvane::native
