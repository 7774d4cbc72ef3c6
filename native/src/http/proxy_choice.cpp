// The proxy choice at start-up: the environment variables first, then the Windows settings.
#include <curl/curl.h>

#include <array>

#include "base/utf8.h"
#include "native/http/proxy.h"
#include "native/log_targets.h"
#include "platform/environment.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace tolvane::native {
namespace {

constexpr std::string_view kLogTarget = log_targets::kProxy;
constexpr std::string_view kInternetSettings = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr std::string_view kWindowsSettings = "Windows proxy settings";

// A missing variable and one that isn't valid UTF-8 look the same to callers: both give no value,
// so the search moves on to the next name.
std::optional<std::string> unicode_variable(const platform::EnvironmentLookup& environment, const char* name) {
  std::optional<std::string> value = environment(name);
  if (!value || !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

// NO_PROXY, else no_proxy, as the client's entries.
std::vector<std::string> environment_bypass(const platform::EnvironmentLookup& environment) {
  std::optional<std::string> list = unicode_variable(environment, "NO_PROXY");
  if (!list) list = unicode_variable(environment, "no_proxy");
  std::vector<std::string> entries;
  if (!list) return entries;
  std::size_t start = 0;
  // Empty pieces are skipped, so a run of commas, spaces and tabs acts as one separator. For "a,
  // b" the pieces are [0,1) "a", [2,2) nothing and [3,4) "b"; start then becomes 5, past the size
  // of 4, and the loop ends.
  while (start <= list->size()) {
    std::size_t end = list->find_first_of(", \t", start);
    if (end == std::string::npos) end = list->size();
    if (end > start) entries.push_back(list->substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

std::optional<Proxy> proxy_from_environment(const platform::EnvironmentLookup& environment) {
  // The order is the precedence: ALL_PROXY outranks the HTTPS names, those outrank the HTTP names,
  // and in each pair the upper-case name is asked first.
  static constexpr std::array<const char*, 6> kVariables{"ALL_PROXY",   "all_proxy",  "HTTPS_PROXY",
                                                         "https_proxy", "HTTP_PROXY", "http_proxy"};
  for (const char* name : kVariables) {
    const std::optional<std::string> value = unicode_variable(environment, name);
    if (!value) continue;
    // A value that doesn't parse doesn't end the search; the next variable gets its turn. The
    // bypass list is read only once an address was accepted.
    if (std::optional<Proxy> proxy = parse_proxy_address(*value)) {
      proxy->bypass = environment_bypass(environment);
      return proxy;
    }
  }
  return std::nullopt;
}

void log_choice(const Proxy& proxy, std::string_view source) {
  platform::log(platform::LogLevel::Info, kLogTarget,
                "HTTP proxy: " + std::string(proxy_protocol_name(proxy.protocol)) + " " + proxy.host + ":" +
                    std::to_string(proxy.port) + " (from " + std::string(source) + ")");
}

// The client's own check of a proxy address; the error is its words when it refuses it.
Result<void> client_check(const Proxy& proxy) {
  // The handle is released before the code is looked at, so both outcomes free it.
  // curl_url_strerror returns static text, which stays valid after the cleanup.
  CURLU* url = curl_url();
  if (url == nullptr) return make_error("out of memory");
  const std::string text = proxy_url(proxy);
  const CURLUcode code = curl_url_set(url, CURLUPART_URL, text.c_str(), 0);
  curl_url_cleanup(url);
  if (code == CURLUE_OK) return {};
  return make_error(curl_url_strerror(code));
}

std::optional<Proxy> proxy_from_windows_settings(const platform::Registry& registry) {
  Result<std::unique_ptr<platform::RegistryKey>> key =
      registry.open_key(platform::Hive::CurrentUser, kInternetSettings);
  if (!key) return std::nullopt;
  const Result<std::uint32_t> enabled = (*key)->read_u32("ProxyEnable");
  // An unreadable ProxyEnable counts as switched off, the same as 0.
  if (!enabled || *enabled == 0) return std::nullopt;
  const Result<std::string> server_text = (*key)->read_text("ProxyServer");
  if (!server_text) return std::nullopt;
  const Result<std::string> override_text = (*key)->read_text("ProxyOverride");
  const std::optional<ProxyServer> server = parse_proxy_server(*server_text);
  if (!server) return std::nullopt;

  Proxy proxy;
  proxy.protocol = ProxyProtocol::Http;
  proxy.host = server->host;
  proxy.port = server->port.value_or(default_proxy_port(ProxyProtocol::Http));
  // The loopback names go in even when ProxyOverride can't be read. Each entry, these included,
  // passes through client_bypass_entry, and those it gives nothing for are left out.
  std::vector<std::string> entries{"localhost", "127.0.0.1", "[::1]"};
  if (override_text) {
    for (std::string& entry : proxy_bypass_list(*override_text)) entries.push_back(std::move(entry));
  }
  for (const std::string& entry : entries) {
    if (std::optional<std::string> accepted = client_bypass_entry(entry)) proxy.bypass.push_back(std::move(*accepted));
  }
  // A refusal is logged here because the caller sees just an empty result and can't tell it from a
  // disabled proxy.
  if (const Result<void> accepted = client_check(proxy); !accepted) {
    platform::log(
        platform::LogLevel::Warn, kLogTarget,
        "ignoring the proxy in " + std::string(kWindowsSettings) + " (" + accepted.error() + "); connecting directly");
    return std::nullopt;
  }
  return proxy;
}

}  // namespace

// The first source to give a proxy wins and the two are never merged: with a usable HTTPS_PROXY
// the registry isn't read at all. An empty environment function or a null registry skips that
// source.
std::optional<Proxy> choose_proxy(const ProxySources& sources) {
  if (sources.environment) {
    if (std::optional<Proxy> proxy = proxy_from_environment(sources.environment)) {
      log_choice(*proxy, "environment variables");
      return proxy;
    }
  }
  if (sources.registry == nullptr) return std::nullopt;
  std::optional<Proxy> proxy = proxy_from_windows_settings(*sources.registry);
  if (proxy) log_choice(*proxy, kWindowsSettings);
  return proxy;
}

}  // namespace tolvane::native
