#pragma once
// The agent of the network tests: the program's own configurations, no proxy, and trust in the
// local servers' certificate authority.

#include <filesystem>
#include <optional>

#include "native/http/http_agent.h"

namespace tolvane::native {

inline HttpAgent local_agent(const std::filesystem::path& ca_file, bool catalog_mode = false) {
  AgentSetup setup;
  setup.catalog_mode = [catalog_mode] { return catalog_mode; };
  setup.environment = [](std::string_view) { return std::optional<std::string>(); };
  setup.trusted_ca_file = ca_file;
  Result<HttpAgent> agent = build_http_agent(setup);
  return std::move(*agent);
}

// `client` with its configuration changed by `change`.
template <typename Change>
HttpClient adjusted(const HttpClient& client, Change change) {
  HttpClientConfig config = client.config();
  change(config);
  return HttpClient(std::move(config));
}

}  // namespace tolvane::native
