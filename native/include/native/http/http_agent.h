#pragma once
// The one HTTP agent of the program: four client configurations that differ in time-outs and
// redirects, all with the same proxy and user agent, and the optional GitHub token. Built once at
// start-up and copied to whoever makes requests.

#include <functional>
#include <optional>
#include <string>

#include "base/result.h"
#include "native/http/http_client.h"
#include "native/http/proxy.h"
#include "platform/environment.h"

namespace tolvane::native {

inline constexpr const char* kUserAgent = "Tolvane/0.4.1";
// Where the GitHub REST API lives; the token goes to addresses that begin with it and no others.
inline constexpr const char* kGitHubApiBase = "https://api.github.com/";

struct HttpAgent {
  std::optional<std::string> github_token;  // never logged
  HttpClient general_agent;                 // 20 s per request
  HttpClient feed_agent;                    // 10 s per request, 5 s to connect
  HttpClient no_redirect_agent;             // 20 s per request, never follows a redirect
  HttpClient download_agent;                // 20 s to connect, 60 s until the head, 300 s for the body
  // The GitHub REST API's address, with its trailing slash; tests point it at a local server.
  std::string github_api_base = kGitHubApiBase;
};

// What building the agent looks at; tests hand in their own.
struct AgentSetup {
  // Whether the active brand profile is in catalog mode (no redirects, no token). Asked anew for
  // each configuration that depends on it and for the token. Unset: catalog mode.
  std::function<bool()> catalog_mode;
  platform::EnvironmentLookup environment = platform::environment_variable;
  const platform::Registry* registry = nullptr;  // the Windows proxy settings; none: not read
  std::filesystem::path trusted_ca_file;         // tests only
};

// The configuration with the user agent "Tolvane/0.4.1".
HttpClientConfig set_user_agent(HttpClientConfig config);

// Chooses the proxy once and builds the four configurations and the token. The error side is for
// a client whose TLS set-up fails; start-up then runs without network access.
Result<HttpAgent> build_http_agent(const AgentSetup& setup);

// The token from BRINDLE_LAUNCHER_GITHUB_TOKEN: trimmed; unset, not UTF-8 or blank gives none.
std::optional<std::string> github_token_from(const platform::EnvironmentLookup& environment);

}  // namespace tolvane::native
