#pragma once
// The proxy every request goes through: read from the proxy environment variables, else from the
// current user's Windows proxy settings, else none (a direct connection).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

namespace tolvane::platform {
class Registry;
}

namespace tolvane::native {

enum class ProxyProtocol : std::uint8_t { Http, Https, Socks4, Socks4a, Socks5, Socks5h };

// "HTTP", "HTTPS", "SOCKS4", "SOCKS4a", "SOCKS5", "SOCKS5h".
std::string_view proxy_protocol_name(ProxyProtocol protocol);
// 80, 443, and 1080 for the SOCKS protocols.
std::uint16_t default_proxy_port(ProxyProtocol protocol);

struct Proxy {
  ProxyProtocol protocol = ProxyProtocol::Http;
  std::string host;  // as written in an address: an IPv6 host keeps its brackets
  std::uint16_t port = 0;
  std::string user;  // credentials of an environment proxy; never logged
  std::string password;
  std::vector<std::string> bypass;  // hosts reached directly, in the HTTP client's form

  friend bool operator==(const Proxy&, const Proxy&) = default;
};

// The proxy address handed to the HTTP client, e.g. "socks5h://[fe80::1]:1080" (no credentials).
std::string proxy_url(const Proxy& proxy);

// Host and optional port of a Windows "ProxyServer" value.
struct ProxyServer {
  std::string host;
  std::optional<std::uint16_t> port;

  friend bool operator==(const ProxyServer&, const ProxyServer&) = default;
};

// Reads a "ProxyServer" value: one address for all schemes ("p:8080", "http://p:3128/") or a
// per-scheme list ("http=a:1;https=b:2", where https wins over http). None when it names no
// usable HTTP proxy.
std::optional<ProxyServer> parse_proxy_server(std::string_view text);

// The entries of a "ProxyOverride" value, in order, without "<local>" and empty pieces.
std::vector<std::string> proxy_bypass_list(std::string_view text);

// One Windows bypass entry in the HTTP client's form ("*.corp" matches as ".corp", "10.*" as
// "10.0.0.0/8", "[::1]" as "::1"); none for an entry the client cannot match.
std::optional<std::string> client_bypass_entry(std::string_view entry);

// Reads a proxy environment variable's value: "[scheme://][user[:password]@]host[:port][/]"
// with a scheme of the ProxyProtocols (HTTP when none is written). The port defaults to the
// protocol's. None when the value does not read as such an address.
std::optional<Proxy> parse_proxy_address(std::string_view text);

// Where choose_proxy looks: tests hand in their own environment and registry.
struct ProxySources {
  platform::EnvironmentLookup environment = platform::environment_variable;
  const platform::Registry* registry = nullptr;  // none: the Windows settings are not read
};

// Chooses the proxy once at start-up and logs the choice; none means a direct connection.
std::optional<Proxy> choose_proxy(const ProxySources& sources);

}  // namespace tolvane::native
