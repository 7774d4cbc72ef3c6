#pragma once
// A strict reader of absolute web addresses (http, https, ws, wss, ftp) that gives the parts the
// address policies judge in their normalised form: scheme and domain in lower case, every IPv4
// spelling as dotted decimal, IPv6 in brackets in its shortest form, the default port dropped and
// "." and ".." segments resolved, as the WHATWG URL Standard does.
//
// Where the standard repairs an address silently, this reader refuses it instead: tabs, line
// breaks, spaces and other controls anywhere, backslashes, a missing "//" after the scheme,
// percent escapes or non-ASCII characters in the host (no IDNA mapping) and invalid UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tolvane::feed {

enum class HostKind : std::uint8_t { Domain, Ipv4, Ipv6 };

struct Url {
  std::string scheme;    // lower case, without ":"
  std::string username;  // percent-encoded; empty when none
  std::string password;  // percent-encoded; empty when none
  std::string host;      // never empty: "example.com", "127.0.0.1", "[::1]"
  HostKind host_kind = HostKind::Domain;
  std::optional<std::uint16_t> port;    // none for no port or the scheme's default port
  std::string path;                     // percent-encoded, always begins with "/"
  std::optional<std::string> query;     // without the "?"; present (maybe empty) once "?" occurs
  std::optional<std::string> fragment;  // without the "#"; present (maybe empty) once "#" occurs

  friend bool operator==(const Url&, const Url&) = default;
};

// Reads an absolute address; the error text says what was refused.
Result<Url> parse_url(std::string_view text);

// The whole address in its normalised text form.
std::string serialize_url(const Url& url);

// scheme "://" host, and ":" port when the port is not the scheme's default.
std::string url_origin(const Url& url);

// True when the host is exactly "localhost", "127.0.0.1" or "[::1]" (after normalisation, so
// "LOCALHOST", "127.1" and "[0:0::1]" count too).
bool is_loopback_host(const Url& url);

// True when the address carries a non-empty user name or password.
bool has_credentials(const Url& url);

}  // namespace tolvane::feed
