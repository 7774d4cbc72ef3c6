/*
 * Reads an absolute address into its parts and writes it back in one normal form, much as the URL
 * standard does, but refuses some input the standard would repair, such as backslashes. parse_url
 * checks the characters first, then cuts the text from the left: scheme, authority, and from the
 * remainder fragment, query and path. The helpers lower-case, percent-encode or rewrite their own
 * piece, so serialize_url and url_origin only join finished text. A failure returns an error and
 * no partly filled Url.
 */
#include "feed/url.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"

namespace tolvane::feed {

namespace {

struct Scheme {
  std::string_view name;
  std::uint16_t default_port;
};

constexpr std::array<Scheme, 5> kSchemes = {{{"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}, {"ftp", 21}}};

constexpr bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The percent-encode sets of the standard, above the C0 controls and non-ASCII bytes (which this
// reader refuses or always encodes).
enum class EncodeSet { Fragment, Query, Path, Userinfo };

// "%" is in none of the sets, so escapes already in the text pass through unchanged, and encoding
// twice gives the same result as encoding once.
bool needs_encoding(unsigned char byte, EncodeSet set) {
  if (byte >= 0x7F) return true;
  const char c = static_cast<char>(byte);
  const bool fragment = c == '"' || c == '<' || c == '>' || c == '`';
  const bool query = c == '"' || c == '#' || c == '<' || c == '>' || c == '\'';
  const bool path = c == '"' || c == '#' || c == '<' || c == '>' || c == '?' || c == '`' || c == '{' || c == '}';
  switch (set) {
    case EncodeSet::Fragment:
      return fragment;
    case EncodeSet::Query:
      return query;
    case EncodeSet::Path:
      return path;
    case EncodeSet::Userinfo:
      return path || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') || c == '|';
  }
  return false;
}

// Works byte by byte, so a multi-byte character becomes several escapes: "é" is the bytes C3 A9
// and comes out as "%C3%A9".
std::string percent_encode(std::string_view text, EncodeSet set) {
  static constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (needs_encoding(byte, set)) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

// Returns one part more than there are separators, so the result is never empty and callers may
// use back() without a check: "" gives one empty part, "a." gives "a" and "". The parts are views
// into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// The value of a hexadecimal digit of either case; -1 for any other character.
int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  const char l = lower_ascii(c);
  if (l >= 'a' && l <= 'f') return l - 'a' + 10;
  return -1;
}

// ---------------------------------------------------------------------------------------------
// IPv4: every form the standard reads ("127.1", "0x7f.0.0.1", "0177.0.0.1", "2130706433").

// One part: decimal, "0x" hexadecimal or "0" octal. Values above 2^32 are held at 2^32 + 1,
// which every caller refuses.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  unsigned radix = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    radix = 16;
    text.remove_prefix(2);
  } else if (text.size() >= 2 && text[0] == '0') {
    // Needs two characters, so a lone "0" stays decimal. "0177" becomes 1 * 64 + 7 * 8 + 7 = 127,
    // while "08" fails on its second digit.
    radix = 8;
    text.remove_prefix(1);
  }
  constexpr std::uint64_t kTooBig = (std::uint64_t{1} << 32) + 1;
  std::uint64_t value = 0;
  for (const char c : text) {
    const int digit = hex_value(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
    // Capping at each step keeps the product within 64 bits however many digits follow.
    value = std::min(value * radix + static_cast<unsigned>(digit), kTooBig);
  }
  return value;
}

// The standard's "ends in a number" test: such a host must be an IPv4 address.
bool ends_in_a_number(std::string_view host) {
  std::vector<std::string_view> parts = split(host, '.');
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (is_ascii_digits(last)) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view host) {
  std::vector<std::string_view> parts = split(host, '.');
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  // The limit also protects the arithmetic below: with six parts, 5 - numbers.size() would wrap
  // around.
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (const std::string_view part : parts) {
    const std::optional<std::uint64_t> number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last part fills every byte the others left.
  const std::size_t free_bytes = 5 - numbers.size();
  if (numbers.back() >= (std::uint64_t{1} << (8 * free_bytes))) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));

  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out += '.';
    out += std::to_string((address >> shift) & 0xFF);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// IPv6, by the standard's algorithm, written back in its shortest form.

std::optional<std::array<std::uint16_t, 8>> parse_ipv6_pieces(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  const auto at = [&](std::size_t i) { return i < input.size() ? input[i] : '\0'; };

  if (at(0) == ':') {
    if (at(1) != ':') return std::nullopt;
    pointer = 2;
    compress = ++piece;
  }
  while (pointer < input.size()) {
    if (piece == 8) return std::nullopt;
    // The colon after a group is consumed in that group's turn, so a colon at the start of a turn
    // means "::". A second gap is refused, because the lengths of the two could not be told apart.
    if (at(pointer) == ':') {
      if (compress) return std::nullopt;
      ++pointer;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && hex_value(at(pointer)) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_value(at(pointer)));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      // An IPv4 address in the last two pieces.
      if (length == 0) return std::nullopt;
      // The digits were read as hexadecimal, so the pointer goes back to read them again as
      // decimal.
      pointer -= length;
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (pointer < input.size()) {
        if (numbers_seen > 0) {
          if (at(pointer) != '.' || numbers_seen >= 4) return std::nullopt;
          ++pointer;
        }
        if (!is_ascii_digit(at(pointer))) return std::nullopt;
        std::optional<unsigned> number;
        while (is_ascii_digit(at(pointer))) {
          const auto digit = static_cast<unsigned>(at(pointer) - '0');
          if (!number) {
            number = digit;
          } else if (*number == 0) {
            return std::nullopt;  // no leading zeros
          } else {
            number = *number * 10 + digit;
          }
          if (*number > 255) return std::nullopt;
          ++pointer;
        }
        // Two decimal numbers share one piece: 192 and then 168 give 192 * 256 + 168 = 0xC0A8.
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *number);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      if (pointer >= input.size()) return std::nullopt;
    } else if (pointer < input.size()) {
      return std::nullopt;
    }
    address[piece] = static_cast<std::uint16_t>(value);
    ++piece;
  }
  // Moves the pieces read after the gap to the end, last one first, which leaves the zeros in the
  // middle. "1::2" stores 1 at index 0 and 2 at index 2, with compress 2 and piece 3, so a single
  // swap puts the 2 at index 7.
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

// The brackets are part of the host text. For 0:0:0:0:0:0:0:1 the zero run starts at 0 and is 7
// long: "::" is written, the index moves on to 7, and the result is "[::1]".
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
  // The first longest run of two or more zero pieces becomes "::".
  std::optional<std::size_t> compress;
  // Starting at 1 means a single zero piece never wins, and the strict comparison below keeps the
  // first of two equally long runs.
  std::size_t best = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < 8 && address[end] == 0) ++end;
    if (end - i > best) {
      best = end - i;
      compress = i;
    }
    i = end;
  }
  static constexpr std::string_view kHex = "0123456789abcdef";
  std::string out = "[";
  for (std::size_t i = 0; i < 8; ++i) {
    if (compress && i == *compress) {
      // Past the start, the piece before the gap has already written one colon, so one more
      // completes the "::".
      out += i == 0 ? "::" : ":";
      i += best - 1;
      continue;
    }
    std::string piece;
    for (unsigned v = address[i]; v != 0 || piece.empty(); v >>= 4) piece.insert(piece.begin(), kHex[v & 0xF]);
    out += piece;
    if (i != 7) out += ':';
  }
  out += ']';
  return out;
}

// ---------------------------------------------------------------------------------------------

struct Host {
  std::string text;
  HostKind kind;
};

bool is_domain_character(char c) {
  return (c >= 'a' && c <= 'z') || is_ascii_digit(c) || c == '-' || c == '_' || c == '.';
}

Result<Host> parse_host(std::string_view text) {
  if (text.empty()) return make_error("the address has no host");
  if (text.front() == '[') {
    if (text.size() < 2 || text.back() != ']') return make_error("unclosed IPv6 host");
    const auto pieces = parse_ipv6_pieces(text.substr(1, text.size() - 2));
    if (!pieces) return make_error("invalid IPv6 host");
    return Host{serialize_ipv6(*pieces), HostKind::Ipv6};
  }
  const std::string host = lower_ascii_letters(text);
  if (!std::all_of(host.begin(), host.end(), is_domain_character)) {
    return make_error("the host may hold only ASCII letters, digits, \"-\", \"_\" and \".\"");
  }
  if (ends_in_a_number(host)) {
    std::optional<std::string> ipv4 = parse_ipv4(host);
    if (!ipv4) return make_error("invalid IPv4 host");
    return Host{std::move(*ipv4), HostKind::Ipv4};
  }
  std::vector<std::string_view> labels = split(host, '.');
  // Shortens only the list being checked. The returned host keeps its closing dot, so
  // "example.com." stays different from "example.com".
  if (labels.size() > 1 && labels.back().empty()) labels.pop_back();  // one closing dot
  if (std::any_of(labels.begin(), labels.end(), [](std::string_view label) { return label.empty(); })) {
    return make_error("empty label in the host");
  }
  return Host{host, HostKind::Domain};
}

Result<std::optional<std::uint16_t>> parse_port(std::string_view text, std::uint16_t default_port) {
  if (text.empty()) return std::optional<std::uint16_t>{};
  std::uint32_t value = 0;
  for (const char c : text) {
    if (!is_ascii_digit(c)) return make_error("the port is not a number");
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Tested after every digit, so a long run of digits stops before value can overflow.
    if (value > 65535) return make_error("the port is above 65535");
  }
  if (value == default_port) return std::optional<std::uint16_t>{};
  return std::optional<std::uint16_t>{static_cast<std::uint16_t>(value)};
}

// The escaped spelling must count too, since percent_encode leaves "%2e" as it is and would keep
// it as an ordinary segment.
bool is_single_dot(std::string_view segment) { return segment == "." || lower_ascii_letters(segment) == "%2e"; }

bool is_double_dot(std::string_view segment) {
  const std::string l = lower_ascii_letters(segment);
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// The path after the host ("" or text that begins with "/"), with "." and ".." resolved.
std::string parse_path(std::string_view text) {
  // Without the leading slash, "" and "/" both split into one empty segment, so either gives the
  // path "/".
  if (!text.empty()) text.remove_prefix(1);
  const std::vector<std::string_view> segments = split(text, '/');
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const bool last = i + 1 == segments.size();
    if (is_double_dot(segments[i])) {
      if (!kept.empty()) kept.pop_back();
      // A dot form in last place leaves an empty segment behind, which keeps the closing slash:
      // "/a/b/.." gives "/a/". At the root, ".." has nothing to remove.
      if (last) kept.emplace_back();
    } else if (is_single_dot(segments[i])) {
      if (last) kept.emplace_back();
    } else {
      kept.push_back(percent_encode(segments[i], EncodeSet::Path));
    }
  }
  std::string path;
  for (const std::string& segment : kept) {
    path += '/';
    path += segment;
  }
  return path;
}

// Runs over the whole address before anything is cut. The URL standard reads a backslash as "/" in
// these schemes, so letting it through could make two readers see different hosts. The UTF-8 test
// has to come before percent_encode, which escapes bytes without looking at what they form.
Result<void> check_characters(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return make_error("the address holds a space or a control character");
    if (c == '\\') return make_error("the address holds a backslash");
  }
  if (!is_valid_utf8(text)) return make_error("the address is not valid UTF-8");
  return {};
}

}  // namespace

Result<Url> parse_url(std::string_view text) {
  if (Result<void> checked = check_characters(text); !checked) return make_error(checked.error());

  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(text[0])) {
    return make_error("not an absolute address");
  }
  Url url;
  url.scheme = lower_ascii_letters(text.substr(0, colon));
  const auto scheme =
      std::find_if(kSchemes.begin(), kSchemes.end(), [&](const Scheme& s) { return s.name == url.scheme; });
  if (scheme == kSchemes.end()) return make_error("unsupported scheme");
  std::string_view rest = text.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return make_error("the scheme is not followed by \"//\"");
  rest.remove_prefix(2);

  // The authority is cut off before "@" or ":" is looked for, so such characters in a path or
  // query are not taken for credentials or a port.
  const std::size_t authority_end = std::min(rest.find_first_of("/?#"), rest.size());
  const std::string_view authority = rest.substr(0, authority_end);
  rest.remove_prefix(authority_end);

  // The last "@" ends the user information; earlier ones belong to it.
  std::string_view host_port = authority;
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view userinfo = authority.substr(0, at);
    host_port = authority.substr(at + 1);
    // Only the first colon separates name and password: "a:b:c" gives "a" and "b%3Ac".
    const std::size_t split_at = userinfo.find(':');
    url.username = percent_encode(userinfo.substr(0, split_at), EncodeSet::Userinfo);
    if (split_at != std::string_view::npos) {
      url.password = percent_encode(userinfo.substr(split_at + 1), EncodeSet::Userinfo);
    }
  }

  std::string_view host_text = host_port;
  std::string_view port_text;
  // For a bracketed host the search starts at "]", which skips the colons of the IPv6 address.
  // With no "]" it starts at the end, finds nothing, and parse_host reports the unclosed bracket.
  const std::size_t port_colon =
      host_port.find(':', host_port.substr(0, 1) == "[" ? std::min(host_port.find(']'), host_port.size()) : 0);
  if (port_colon != std::string_view::npos) {
    host_text = host_port.substr(0, port_colon);
    port_text = host_port.substr(port_colon + 1);
  }
  Result<Host> host = parse_host(host_text);
  if (!host) return make_error(host.error());
  url.host = std::move(host->text);
  url.host_kind = host->kind;
  Result<std::optional<std::uint16_t>> port = parse_port(port_text, scheme->default_port);
  if (!port) return make_error(port.error());
  url.port = *port;

  // The fragment is taken off first because it may itself hold a "?": "/p#a?b" has no query. A "#"
  // or "?" with nothing after it stores an empty value, not an absent one.
  const std::size_t fragment_start = rest.find('#');
  if (fragment_start != std::string_view::npos) {
    url.fragment = percent_encode(rest.substr(fragment_start + 1), EncodeSet::Fragment);
    rest = rest.substr(0, fragment_start);
  }
  const std::size_t query_start = rest.find('?');
  if (query_start != std::string_view::npos) {
    url.query = percent_encode(rest.substr(query_start + 1), EncodeSet::Query);
    rest = rest.substr(0, query_start);
  }
  url.path = parse_path(rest);
  return url;
}

namespace {

// Host, and ":" and the port when it is not the scheme's default. Everything here is built by
// appending: GCC 12 at -O3 misreports "text" + std::string as an overlapping copy.
void append_host_and_port(std::string& out, const Url& url) {
  out += url.host;
  if (url.port) {
    out += ':';
    out += std::to_string(*url.port);
  }
}

}  // namespace

// A query or fragment that is present but empty still writes its "?" or "#". An empty password
// loses its colon, so "u:@h" is written back as "u@h".
std::string serialize_url(const Url& url) {
  std::string out = url.scheme;
  out += "://";
  if (has_credentials(url)) {
    out += url.username;
    if (!url.password.empty()) {
      out += ':';
      out += url.password;
    }
    out += '@';
  }
  append_host_and_port(out, url);
  out += url.path;
  if (url.query) {
    out += '?';
    out += *url.query;
  }
  if (url.fragment) {
    out += '#';
    out += *url.fragment;
  }
  return out;
}

std::string url_origin(const Url& url) {
  std::string out = url.scheme;
  out += "://";
  append_host_and_port(out, url);
  return out;
}

bool is_loopback_host(const Url& url) {
  return url.host == "localhost" || url.host == "127.0.0.1" || url.host == "[::1]";
}

bool has_credentials(const Url& url) { return !url.username.empty() || !url.password.empty(); }

}  // namespace tolvane::feed
