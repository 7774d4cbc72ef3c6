/*
 * Builds the four HTTP clients of an agent, which share one proxy choice and one trusted CA file
 * but differ in time limits and redirects. build_http_agent picks the proxy first, fills one
 * configuration per client, stamps the user agent on each and reads the GitHub token last. Catalog
 * mode cuts across this: it turns redirects off and leaves the token unset.
 */
#include "native/http/http_agent.h"

#include "base/trim.h"
#include "base/utf8.h"
#include "platform/environment.h"

namespace tolvane::native {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// perform counts hops from 0 and follows a redirect while the count is below this, so ten are
// followed and an eleventh reaches the sink as an ordinary answer.
constexpr int kRedirectLimit = 10;

HttpClientConfig base_config(const std::optional<Proxy>& proxy, const AgentSetup& setup) {
  HttpClientConfig config;
  config.proxy = proxy;
  config.trusted_ca_file = setup.trusted_ca_file;
  return config;
}

// Without a way to ask, the agent takes catalog mode, the mode of the built-in profile.
bool in_catalog_mode(const AgentSetup& setup) { return !setup.catalog_mode || setup.catalog_mode(); }

int redirect_limit(const AgentSetup& setup) { return in_catalog_mode(setup) ? 0 : kRedirectLimit; }

}  // namespace

HttpClientConfig set_user_agent(HttpClientConfig config) {
  config.user_agent = kUserAgent;
  return config;
}

// A missing lookup, an unset variable, invalid UTF-8 and mere white space all give no token, so a
// returned token is never empty.
std::optional<std::string> github_token_from(const platform::EnvironmentLookup& environment) {
  if (!environment) return std::nullopt;
  const std::optional<std::string> value = environment("BRINDLE_LAUNCHER_GITHUB_TOKEN");
  if (!value || !is_valid_utf8(*value)) return std::nullopt;
  const std::string_view token = trim_unicode_whitespace(*value);
  if (token.empty()) return std::nullopt;
  return std::string(token);
}

Result<HttpAgent> build_http_agent(const AgentSetup& setup) {
  const std::optional<Proxy> proxy = choose_proxy(ProxySources{setup.environment, setup.registry});

  HttpClientConfig general = base_config(proxy, setup);
  general.total_limit = seconds(20);
  general.max_redirects = redirect_limit(setup);

  HttpClientConfig feed = base_config(proxy, setup);
  feed.total_limit = seconds(10);
  feed.connect_limit = seconds(5);
  feed.max_redirects = redirect_limit(setup);

  HttpClientConfig no_redirect = base_config(proxy, setup);
  no_redirect.total_limit = seconds(20);
  no_redirect.max_redirects = 0;

  // The head limit runs from the start of a hop, connecting included; the 300 seconds for the body
  // start only when the head is complete.
  HttpClientConfig download = base_config(proxy, setup);
  download.connect_limit = seconds(20);
  download.head_limit = seconds(60);
  download.body_limit = seconds(300);
  download.max_redirects = redirect_limit(setup);

  HttpAgent agent{
      .github_token = std::nullopt,
      .general_agent = HttpClient(set_user_agent(std::move(general))),
      .feed_agent = HttpClient(set_user_agent(std::move(feed))),
      .no_redirect_agent = HttpClient(set_user_agent(std::move(no_redirect))),
      .download_agent = HttpClient(set_user_agent(std::move(download))),
  };
  // The token is never read in catalog mode.
  if (!in_catalog_mode(setup)) agent.github_token = github_token_from(setup.environment);
  return agent;
}

}  // namespace tolvane::native
