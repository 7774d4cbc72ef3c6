// Feeds arbitrary bytes to the proxy readers: a Windows "ProxyServer" value, a "ProxyOverride"
// list with each entry in the HTTP client's form, and a proxy environment variable's address.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "native/http/proxy.h"

namespace {

using namespace tolvane::native;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

bool no_separators(std::string_view text) {
  for (const char c : text) {
    if (c == ';' || c == ' ') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const std::optional<ProxyServer> server = parse_proxy_server(text)) {
    require(!server->host.empty());
    require(server->host.find_first_of("/?#@") == std::string::npos);
  }
  for (const std::string& entry : proxy_bypass_list(text)) {
    require(!entry.empty() && no_separators(entry));
    (void)client_bypass_entry(entry);
  }
  if (const std::optional<Proxy> proxy = parse_proxy_address(text)) {
    require(!proxy->host.empty());
    // The address handed to the HTTP client reads back as the same proxy, credentials aside.
    const std::optional<Proxy> again = parse_proxy_address(proxy_url(*proxy));
    require(again && again->protocol == proxy->protocol && again->host == proxy->host && again->port == proxy->port);
  }
  return 0;
}
