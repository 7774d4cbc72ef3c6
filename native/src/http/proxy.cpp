/*
 * Turns proxy settings written as text into ProxyServer and Proxy values, and a Proxy back into an
 * address for curl. Two grammars are read: a server list, plain or per scheme ("https=host:port"),
 * which gives a host and perhaps a port, and a single address that may carry a scheme and
 * credentials. Both end in parse_host_port, so brackets and ports follow the same rules. For
 * exceptions, proxy_bypass_list splits a list and client_bypass_entry rewrites one entry into the
 * form curl's no-proxy list takes. Input that a parser refuses gives no value, not a partial one.
 */
#include "native/http/proxy.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "base/ascii.h"
#include "base/trim.h"
#include "base/utf8.h"
#include "native/http/http_client.h"
#include "platform/environment.h"

namespace tolvane::native {
namespace {

// Pieces of `text` between the separators, each trimmed of white space, empty ones dropped.
std::vector<std::string_view> split_pieces(std::string_view text, std::string_view separators) {
  // The pieces are views into `text`, so they are valid only as long as its storage is.
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = trim_unicode_whitespace(text.substr(start, end - start));
    if (!piece.empty()) pieces.push_back(piece);
    // After the last piece `end` is the size, so `start` becomes size + 1 and the loop ends.
    start = end + 1;
  }
  return pieces;
}

// A decimal port 0..65535, optionally after one "+".
std::optional<std::uint16_t> parse_port(std::string_view text) {
  const std::optional<std::uint64_t> value = parse_header_unsigned(text);
  if (!value || *value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

// "host", "host:port", "[v6]" or "[v6]:port".
std::optional<ProxyServer> parse_host_port(std::string_view text) {
  ProxyServer server;
  std::string_view rest;
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // The brackets stay part of the host: proxy_url puts ":port" right after it, and without them
    // the port would run into the address.
    server.host = std::string(text.substr(0, close + 1));
    rest = text.substr(close + 1);
    if (rest.empty()) return server;
    if (rest.front() != ':') return std::nullopt;
    rest.remove_prefix(1);
  } else {
    // The first colon ends the host, so an IPv6 address needs brackets: "fe80::1" would leave ":1"
    // as the port, which is refused.
    const std::size_t colon = text.find(':');
    server.host = std::string(text.substr(0, colon));
    if (server.host.empty()) return std::nullopt;
    if (colon == std::string_view::npos) return server;
    rest = text.substr(colon + 1);
  }
  // Once a colon is there, the port must parse: "host:99999" is refused as a whole, while plain
  // "host" leaves the port unset for the caller to fill in.
  server.port = parse_port(rest);
  if (!server.port) return std::nullopt;
  return server;
}

bool is_host_name_char(char c) {
  return is_ascii_digit(c) || (lower_ascii(c) >= 'a' && lower_ascii(c) <= 'z') || c == '-' || c == '.' || c == '_';
}

// Checks only the brackets and the characters between them, not whether the groups form a valid
// address. The size test refuses "[]".
bool is_bracketed_ipv6(std::string_view host) {
  if (host.size() < 3 || host.front() != '[' || host.back() != ']') return false;
  const std::string_view inner = host.substr(1, host.size() - 2);
  return std::all_of(inner.begin(), inner.end(), [](char c) { return is_hex_digit(c) || c == ':' || c == '.'; });
}

bool is_plain_host(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), is_host_name_char);
}

// Decodes %XX escapes; none for a broken escape.
std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size() || !is_hex_digit(text[i + 1]) || !is_hex_digit(text[i + 2])) return std::nullopt;
    // Both digits were checked above, so stoi cannot throw; "%40" becomes "@".
    out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
    i += 2;
  }
  return out;
}

struct SchemeName {
  std::string_view scheme;
  ProxyProtocol protocol;
};
// Read in both directions: parse_proxy_address finds a protocol by its scheme, and proxy_url finds
// the scheme by protocol.
constexpr std::array<SchemeName, 6> kSchemes{{
    {"http", ProxyProtocol::Http},
    {"https", ProxyProtocol::Https},
    {"socks4", ProxyProtocol::Socks4},
    {"socks4a", ProxyProtocol::Socks4a},
    {"socks5", ProxyProtocol::Socks5},
    {"socks5h", ProxyProtocol::Socks5h},
}};

}  // namespace

std::string_view proxy_protocol_name(ProxyProtocol protocol) {
  switch (protocol) {
    case ProxyProtocol::Http:
      return "HTTP";
    case ProxyProtocol::Https:
      return "HTTPS";
    case ProxyProtocol::Socks4:
      return "SOCKS4";
    case ProxyProtocol::Socks4a:
      return "SOCKS4a";
    case ProxyProtocol::Socks5:
      return "SOCKS5";
    case ProxyProtocol::Socks5h:
      return "SOCKS5h";
  }
  return "HTTP";
}

std::uint16_t default_proxy_port(ProxyProtocol protocol) {
  switch (protocol) {
    case ProxyProtocol::Http:
      return 80;
    case ProxyProtocol::Https:
      return 443;
    default:
      return 1080;
  }
}

// Leaves out the user and password, which Hop hands to curl as options of their own. The port is
// written even when it is the usual one, because curl would otherwise assume its own default, 1080
// for an http proxy.
std::string proxy_url(const Proxy& proxy) {
  std::string_view scheme = "http";
  for (const SchemeName& s : kSchemes) {
    if (s.protocol == proxy.protocol) scheme = s.scheme;
  }
  return std::string(scheme) + "://" + proxy.host + ":" + std::to_string(proxy.port);
}

std::optional<ProxyServer> parse_proxy_server(std::string_view text) {
  const std::vector<std::string_view> pieces = split_pieces(text, "; ");
  if (pieces.empty()) return std::nullopt;

  std::string_view value = pieces.front();
  // One "=" anywhere makes the whole list per-scheme, and pieces without one are then passed over.
  const bool per_scheme = std::any_of(pieces.begin(), pieces.end(),
                                      [](std::string_view p) { return p.find('=') != std::string_view::npos; });
  if (per_scheme) {
    std::optional<std::string_view> chosen;
    // The outer loop runs over the wanted schemes, so preference beats position:
    // "http=a:1;https=b:2" gives "b:2". A list with neither scheme gives no proxy.
    for (const std::string_view wanted : {std::string_view("https"), std::string_view("http")}) {
      for (const std::string_view piece : pieces) {
        const std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos) continue;
        if (equals_ignoring_ascii_case(trim_unicode_whitespace(piece.substr(0, eq)), wanted)) {
          chosen = trim_unicode_whitespace(piece.substr(eq + 1));
          break;
        }
      }
      if (chosen) break;
    }
    if (!chosen) return std::nullopt;
    value = *chosen;
  }

  const std::size_t scheme_end = value.find("://");
  if (scheme_end != std::string_view::npos) {
    if (!equals_ignoring_ascii_case(value.substr(0, scheme_end), "http")) return std::nullopt;
    value.remove_prefix(scheme_end + 3);
  }
  while (!value.empty() && value.back() == '/') value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  // Trailing slashes are gone by now, so a slash here means a path, and "@" means credentials,
  // which ProxyServer results from this parser do not carry.
  if (value.find_first_of("#/?@") != std::string_view::npos) return std::nullopt;
  return parse_host_port(value);
}

std::vector<std::string> proxy_bypass_list(std::string_view text) {
  std::vector<std::string> entries;
  for (const std::string_view piece : split_pieces(text, "; ")) {
    // "<local>" is the Windows marker for host names without a dot, not a host pattern.
    if (!equals_ignoring_ascii_case(piece, "<local>")) entries.emplace_back(piece);
  }
  return entries;
}

std::optional<std::string> client_bypass_entry(std::string_view entry) {
  if (entry.empty()) return std::nullopt;
  // Hop joins the entries with commas, so a comma inside one would split it into two. The cast
  // keeps bytes above 0x7F from counting as negative where char is signed.
  if (std::any_of(entry.begin(), entry.end(),
                  [](char c) { return c == ',' || static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; })) {
    return std::nullopt;
  }
  if (entry == "*") return std::string(entry);
  if (entry.front() == '[') {
    if (!is_bracketed_ipv6(entry)) return std::nullopt;
    // The list entry goes without brackets: "[::1]" becomes "::1".
    return std::string(entry.substr(1, entry.size() - 2));
  }
  if (entry.starts_with("*.")) {
    const std::string_view domain = entry.substr(2);
    if (!is_plain_host(domain)) return std::nullopt;
    // The wildcard becomes a leading dot: "*.example.com" gives ".example.com".
    std::string suffix(1, '.');
    suffix += domain;
    return suffix;
  }
  if (entry.ends_with(".*")) {
    // An IPv4 prefix with its remaining octets as wildcards ("10.*", "192.168.*.*").
    std::string_view prefix = entry;
    while (prefix.ends_with(".*")) prefix.remove_suffix(2);
    std::vector<std::string_view> octets;
    std::size_t start = 0;
    while (true) {
      const std::size_t dot = prefix.find('.', start);
      octets.push_back(prefix.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
      if (dot == std::string_view::npos) break;
      start = dot + 1;
    }
    // At least one wildcard was removed, so at most three fixed octets can remain; "1.2.3.4.*" is
    // refused.
    if (octets.size() > 3) return std::nullopt;
    std::string cidr;
    for (const std::string_view octet : octets) {
      // The digit and length tests come first, so stoi sees at most 999 and cannot throw.
      if (!is_ascii_digits(octet) || octet.size() > 3 || std::stoi(std::string(octet)) > 255) return std::nullopt;
      cidr += std::to_string(std::stoi(std::string(octet))) + ".";
    }
    for (std::size_t i = octets.size(); i < 4; ++i) cidr += "0.";
    cidr.pop_back();
    return cidr + "/" + std::to_string(octets.size() * 8);
  }
  if (!is_plain_host(entry)) return std::nullopt;
  return std::string(entry);
}

std::optional<Proxy> parse_proxy_address(std::string_view text) {
  text = trim_unicode_whitespace(text);
  Proxy proxy;
  const std::size_t scheme_end = text.find("://");
  if (scheme_end != std::string_view::npos) {
    const std::string_view scheme = text.substr(0, scheme_end);
    const auto known = std::find_if(kSchemes.begin(), kSchemes.end(),
                                    [&](const SchemeName& s) { return equals_ignoring_ascii_case(s.scheme, scheme); });
    if (known == kSchemes.end()) return std::nullopt;
    proxy.protocol = known->protocol;
    text.remove_prefix(scheme_end + 3);
  }
  if (text.ends_with('/')) text.remove_suffix(1);
  // Runs before the credentials are split off, so these characters must be percent-encoded in a
  // password too, "/" as "%2F".
  if (text.empty() || text.find_first_of("/?#\\") != std::string_view::npos) return std::nullopt;
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; })) {
    return std::nullopt;
  }

  // The last "@" ends the credentials and the first colon splits them: "u:a:b@c@host" gives user
  // "u" and password "a:b@c". Decoding follows the split, so an escaped colon in the user name
  // does not end it.
  const std::size_t at = text.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view userinfo = text.substr(0, at);
    const std::size_t colon = userinfo.find(':');
    const std::optional<std::string> user = percent_decode(userinfo.substr(0, colon));
    const std::optional<std::string> password =
        percent_decode(colon == std::string_view::npos ? std::string_view() : userinfo.substr(colon + 1));
    if (!user || !password) return std::nullopt;
    proxy.user = *user;
    proxy.password = *password;
    text.remove_prefix(at + 1);
  }

  const std::optional<ProxyServer> server = parse_host_port(text);
  if (!server) return std::nullopt;
  if (!is_bracketed_ipv6(server->host) && !is_plain_host(server->host)) return std::nullopt;
  proxy.host = server->host;
  proxy.port = server->port.value_or(default_proxy_port(proxy.protocol));
  return proxy;
}

}  // namespace tolvane::native
