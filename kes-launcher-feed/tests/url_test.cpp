/*
 * Pins down how feed addresses are read, refused and written back. Text goes through parse_url,
 * and the resulting Url is then serialised, reduced to its origin, or asked whether its host is
 * loopback or it carries credentials. The tables matter most for addresses with several spellings,
 * because the later questions are answered on the normalised parts and not on the text as typed.
 */
#include "feed/url.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tolvane::feed {
namespace {

// Also used by the origin test, where href holds the expected origin instead of the full address.
struct Normalised {
  std::string_view input;
  std::string_view href;
};

// Each input reads, and is written back in the normalised form the address policies judge.
TEST(Url, NormalisesWhatThePoliciesCompare) {
  // A port is dropped only when it is the default of its own scheme, so http keeps 443. In IPv4
  // the last number fills the remaining bytes: 2130706433 is 127 × 2^24 + 1, and in 1.2.65535 the
  // 65535 becomes 255.255. In IPv6 the longest run of zeros is shortened, the first one on a tie,
  // and a single zero group is left alone. The host loses its upper case, while the path keeps it.
  const Normalised cases[] = {
      {"https://example.com", "https://example.com/"},
      {"HTTPS://Example.COM/Path/File.JSON", "https://example.com/Path/File.JSON"},
      {"https://example.com:443/", "https://example.com/"},
      {"https://example.com:0443/", "https://example.com/"},
      {"http://example.com:80/a", "http://example.com/a"},
      {"http://example.com:443/a", "http://example.com:443/a"},
      {"https://example.com:8443/", "https://example.com:8443/"},
      {"https://example.com:/a", "https://example.com/a"},
      {"wss://example.com:443/", "wss://example.com/"},
      {"ftp://example.com:21/", "ftp://example.com/"},
      {"https://example.com.", "https://example.com./"},
      {"https://a_b.example/", "https://a_b.example/"},
      // IPv4 in every spelling becomes dotted decimal.
      {"http://127.1/", "http://127.0.0.1/"},
      {"http://0x7f.0.0.1/", "http://127.0.0.1/"},
      {"http://0X7F.0.0.1/", "http://127.0.0.1/"},
      {"http://0177.0.0.1/", "http://127.0.0.1/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://127.0.0.1./", "http://127.0.0.1/"},
      {"http://0x/", "http://0.0.0.0/"},
      {"http://255.255.255.255/", "http://255.255.255.255/"},
      {"http://1.2.65535/", "http://1.2.255.255/"},
      // IPv6 in brackets, shortest form, lower case.
      {"http://[::1]/", "http://[::1]/"},
      {"http://[0:0:0:0:0:0:0:1]:8080/", "http://[::1]:8080/"},
      {"http://[0000:0000::0001]/", "http://[::1]/"},
      {"http://[2001:DB8::A]/", "http://[2001:db8::a]/"},
      {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
      {"http://[1:0:0:2:0:0:3:4]/", "http://[1::2:0:0:3:4]/"},
      {"http://[1:2:3:4:5:6:7:8]/", "http://[1:2:3:4:5:6:7:8]/"},
      {"http://[1:2:3:4:5:6:0:8]/", "http://[1:2:3:4:5:6:0:8]/"},
      {"http://[::]/", "http://[::]/"},
      {"http://[1::]/", "http://[1::]/"},
      {"http://[::ffff:127.0.0.1]/", "http://[::ffff:7f00:1]/"},
      // Dot segments, also escaped, are resolved; other text stays as written.
      {"https://h/a/./b/../c", "https://h/a/c"},
      {"https://h/a/%2E/b/%2e%2E/c", "https://h/a/c"},
      {"https://h/..", "https://h/"},
      {"https://h/a/..", "https://h/"},
      {"https://h/a/.", "https://h/a/"},
      {"https://h//a//", "https://h//a//"},
      {"https://h/%7e%zz", "https://h/%7e%zz"},
      {"https://h/a\"b<c>`{}", "https://h/a%22b%3Cc%3E%60%7B%7D"},
      {"https://h/caf\xC3\xA9", "https://h/caf%C3%A9"},
      // Query and fragment are kept, even empty.
      {"https://h/?", "https://h/?"},
      {"https://h/#", "https://h/#"},
      {"https://h?a=1'#x", "https://h/?a=1%27#x"},
      {"https://h/p?q#f?g#h", "https://h/p?q#f?g#h"},
      // User information: the last "@" ends it.
      {"https://user:secret@h/", "https://user:secret@h/"},
      {"https://a@b@h/", "https://a%40b@h/"},
      {"https://@h/", "https://h/"},
      {"https://:@h/", "https://h/"},
      {"https://:pw@h/", "https://:pw@h/"},
  };
  for (const Normalised& c : cases) {
    Result<Url> url = parse_url(c.input);
    // Stops at the first input that is not read, because the next line needs a value; a mere
    // mismatch in the written form lets the loop go on.
    ASSERT_TRUE(url.ok()) << c.input << ": " << url.error();
    EXPECT_EQ(serialize_url(*url), c.href) << c.input;
  }
}

// What the standard would repair or read in other ways is refused.
TEST(Url, RefusesWhatItDoesNotRead) {
  const std::string_view cases[] = {
      "",
      "example.com/path",
      "/relative/path",
      "//example.com/",
      "1https://example.com/",
      "mailto:someone@example.com",
      "file:///etc/passwd",
      "javascript://example.com/",
      "https:example.com",
      "https:/example.com",
      "https:///example.com",
      "https://",
      "https://user@",
      "https://:443/",
      " https://example.com/",
      "https://example.com/ ",
      "https://exa\tmple.com/",
      "https://example.com/\n",
      "https://example.com/a b",
      "https://example.com/\x7f",
      "https:\\\\example.com\\",
      "https://example.com\\path",
      "https://exam%70le.com/",
      "https://ex\xC3\xA4mple.com/",
      "https://example.com/\xFF",
      "https://exa mple.com/",
      "https://exa*mple.com/",
      "https://a..b/",
      "https://.example.com/",
      "https://./",
      "https://example.com:65536/",
      "https://example.com:99999999999999999999/",
      "https://example.com:8a/",
      "https://example.com:-1/",
      "https://example.com::80/",
      // Hosts that end in a number must be IPv4 addresses.
      "http://1.2.3.256/",
      "http://1.2.3.4.5/",
      "http://256.0.0.1/",
      "http://1.2.16777216/",
      "http://4294967296/",
      "http://08.0.0.1/",
      "http://0x1g.0.0.1/",
      "http://1..2/",
      "http://example.123/",
      "http://example.0x1/",
      // IPv6.
      "http://[::1/",
      "http://::1]/",
      "http://[]/",
      "http://[:1]/",
      "http://[1:2:3:4:5:6:7:8:9]/",
      "http://[1::2::3]/",
      "http://[1:2:3:4:5:6:7]/",
      "http://[12345::]/",
      "http://[::1%25eth0]/",
      "http://[::1]x/",
      "http://[::127.0.0.01]/",
      "http://[::1.2.3]/",
      "http://[::256.0.0.1]/",
      "http://[1:2:3:4:5:6:7:1.2.3.4]/",
      "http://[1:]/",
  };
  for (const std::string_view input : cases) {
    Result<Url> url = parse_url(input);
    // If an input is wrongly accepted, the message shows the address it was taken for.
    EXPECT_FALSE(url.ok()) << "read: " << std::string(input) << " as " << (url ? serialize_url(*url) : "");
  }
}

TEST(Url, KeepsThePartsApart) {
  // One address with every part filled. Scheme case is normalised, but the escapes in the user
  // name and password stay undecoded, so %40 cannot turn into a separator. The host keeps its
  // brackets, while query and fragment come without their "?" and "#".
  Result<Url> url = parse_url("HTTP://Us%65r:p%40ss@[::1]:8080/a/b?x=1#top");
  ASSERT_TRUE(url.ok()) << url.error();
  EXPECT_EQ(url->scheme, "http");
  EXPECT_EQ(url->username, "Us%65r");
  EXPECT_EQ(url->password, "p%40ss");
  EXPECT_EQ(url->host, "[::1]");
  EXPECT_EQ(url->host_kind, HostKind::Ipv6);
  EXPECT_EQ(url->port, 8080);
  EXPECT_EQ(url->path, "/a/b");
  EXPECT_EQ(url->query, "x=1");
  EXPECT_EQ(url->fragment, "top");

  Result<Url> plain = parse_url("https://example.com");
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain->host_kind, HostKind::Domain);
  EXPECT_EQ(plain->port, std::nullopt);
  EXPECT_EQ(plain->query, std::nullopt);
  EXPECT_EQ(plain->fragment, std::nullopt);
  EXPECT_FALSE(has_credentials(*plain));
  // The kind follows from what the host means, not from its spelling: the short form 127.1 is
  // already an IPv4 address.
  EXPECT_EQ(parse_url("http://127.1")->host_kind, HostKind::Ipv4);
}

TEST(Url, OriginKeepsOnlyANonDefaultPort) {
  // User information, path, query and fragment all disappear, and so does the final slash. The
  // port is compared with the scheme's default after parsing, so :80 goes for http while :9000
  // stays.
  const Normalised cases[] = {
      {"https://Example.com:443/channel/index.json?x#y", "https://example.com"},
      {"https://example.com:8443/a", "https://example.com:8443"},
      {"http://user:pw@127.1:80/", "http://127.0.0.1"},
      {"http://[0::1]:9000/", "http://[::1]:9000"},
  };
  for (const Normalised& c : cases) {
    Result<Url> url = parse_url(c.input);
    ASSERT_TRUE(url.ok()) << c.input;
    EXPECT_EQ(url_origin(*url), c.href) << c.input;
  }
}

TEST(Url, LoopbackHostsAfterNormalisation) {
  const std::pair<std::string_view, bool> cases[] = {
      {"http://localhost/", true},          {"http://LocalHost:8080/", true},
      {"http://127.0.0.1/", true},          {"http://127.1/", true},
      {"http://0x7f000001/", true},         {"http://[::1]/", true},
      {"http://[0:0::1]/", true},           {"http://localhost./", false},
      {"http://127.0.0.2/", false},         {"http://[::ffff:127.0.0.1]/", false},
      {"http://localhost.example/", false}, {"http://sub.localhost/", false},
  };
  for (const auto& [input, loopback] : cases) {
    Result<Url> url = parse_url(input);
    ASSERT_TRUE(url.ok()) << input;
    EXPECT_EQ(is_loopback_host(*url), loopback) << input;
  }
}

TEST(Url, CredentialsAreAnyNonEmptyUserOrPassword) {
  EXPECT_FALSE(has_credentials(*parse_url("https://@h/")));
  EXPECT_FALSE(has_credentials(*parse_url("https://:@h/")));
  // One non-empty field is enough, so a password without a user name counts as well.
  EXPECT_TRUE(has_credentials(*parse_url("https://u@h/")));
  EXPECT_TRUE(has_credentials(*parse_url("https://:p@h/")));
}

}  // namespace
}  // namespace tolvane::feed
