#include "native/http/proxy.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/environment.h"
#include "platform/registry.h"
#include "testsupport/log_capture.h"
#include "testsupport/registry_fixture.h"

namespace tolvane::native {
namespace {

using platform::Hive;
using platform::RegistryValue;
using testsupport::RegistryFixture;

constexpr std::string_view kProxyLog = "brindle_launcher_native::proxy";
constexpr std::string_view kSettingsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

struct ServerCase {
  std::string text;
  std::optional<ProxyServer> expected;
};

TEST(ParseProxyServer, ReadsOneAddressOrThePerSchemeList) {
  const std::vector<ServerCase> cases = {
      {"p:8080", ProxyServer{"p", 8080}},
      {"p", ProxyServer{"p", std::nullopt}},
      {"  p:+8080 ", ProxyServer{"p", 8080}},
      {"http=a:1;https=b:2", ProxyServer{"b", 2}},
      {"https=b:2 http=a:1", ProxyServer{"b", 2}},
      {"http=a:1;ftp=c:3", ProxyServer{"a", 1}},
      {"HTTPS=b:2 ; ;", ProxyServer{"b", 2}},
      {"https = b:2", std::nullopt},  // spaces split the piece
      {"socks=s:1080", std::nullopt},
      {"ftp=c:3;plain:1", std::nullopt},
      {"http://p:3128/", ProxyServer{"p", 3128}},
      {"HTTP://p:3128", ProxyServer{"p", 3128}},
      {"https://p:3128", std::nullopt},
      {"socks://p:1080", std::nullopt},
      {"user:pw@p:3128", std::nullopt},
      {"p:3128/path", std::nullopt},
      {"p?x", std::nullopt},
      {"p#x", std::nullopt},
      {"a:b:c", std::nullopt},
      {":8080", std::nullopt},
      {"p:70000", std::nullopt},
      {"p:65535", ProxyServer{"p", 65535}},
      {"p:0", ProxyServer{"p", 0}},
      {"p:+", std::nullopt},
      {"p:-", std::nullopt},
      {"p:-1", std::nullopt},
      {"p:", std::nullopt},
      {"[fe80::1]:8080", ProxyServer{"[fe80::1]", 8080}},
      {"[fe80::1]", ProxyServer{"[fe80::1]", std::nullopt}},
      {"[fe80::1", std::nullopt},
      {"[fe80::1]x", std::nullopt},
      {"http://", std::nullopt},
      {"///", std::nullopt},
      {"", std::nullopt},
      {" ; ", std::nullopt},
  };
  for (const ServerCase& c : cases) {
    EXPECT_EQ(parse_proxy_server(c.text), c.expected) << c.text;
  }
}

TEST(ProxyBypassList, DropsLocalAndEmptyPiecesAndKeepsTheOrder) {
  EXPECT_EQ(proxy_bypass_list("<LOCAL>; *.corp;;10.* "), (std::vector<std::string>{"*.corp", "10.*"}));
  EXPECT_EQ(proxy_bypass_list("<local>"), std::vector<std::string>{});
  EXPECT_EQ(proxy_bypass_list(""), std::vector<std::string>{});
}

TEST(ClientBypassEntry, TranslatesWindowsWildcardsOrRefusesThem) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"localhost", "localhost"},
      {"127.0.0.1", "127.0.0.1"},
      {"[::1]", "::1"},
      {"*.corp", ".corp"},
      {"10.*", "10.0.0.0/8"},
      {"192.168.*", "192.168.0.0/16"},
      {"192.168.*.*", "192.168.0.0/16"},
      {"*", "*"},
      {"a*b.corp", std::nullopt},
      {"300.*", std::nullopt},
      {"host.*", std::nullopt},
      {"a,b", std::nullopt},
      {"[zz]", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [entry, expected] : cases) EXPECT_EQ(client_bypass_entry(entry), expected) << entry;
}

TEST(ParseProxyAddress, ReadsSchemeCredentialsHostAndPort) {
  std::optional<Proxy> proxy = parse_proxy_address("socks5h://us%40er:p%3Ass@[::1]:9050/");
  ASSERT_TRUE(proxy);
  EXPECT_EQ(proxy->protocol, ProxyProtocol::Socks5h);
  EXPECT_EQ(proxy->user, "us@er");
  EXPECT_EQ(proxy->password, "p:ss");
  EXPECT_EQ(proxy->host, "[::1]");
  EXPECT_EQ(proxy->port, 9050);
  EXPECT_EQ(proxy_url(*proxy), "socks5h://[::1]:9050");

  proxy = parse_proxy_address("proxy.corp");
  ASSERT_TRUE(proxy);
  EXPECT_EQ(proxy->protocol, ProxyProtocol::Http);
  EXPECT_EQ(proxy->port, 80);
  ASSERT_TRUE(parse_proxy_address("HTTPS://p"));
  EXPECT_EQ(parse_proxy_address("HTTPS://p")->port, 443);
  EXPECT_EQ(parse_proxy_address("socks4a://p")->port, 1080);

  for (const char* bad : {"", "ftp://p:21", "http://p:3128/path", "http://p:x", "http://:1", "http://p q:1",
                          "http://p:1?x", "http://%zz@p:1", "http://p:99999"}) {
    EXPECT_FALSE(parse_proxy_address(bad)) << bad;
  }
}

// A fixed environment that remembers which names were asked for.
class FakeEnvironment {
 public:
  explicit FakeEnvironment(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  platform::EnvironmentLookup lookup() {
    return [this](std::string_view name) -> std::optional<std::string> {
      asked_.emplace_back(name);
      const auto it = values_.find(std::string(name));
      return it == values_.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
  }
  const std::vector<std::string>& asked() const { return asked_; }

 private:
  std::map<std::string, std::string> values_;
  std::vector<std::string> asked_;
};

std::unique_ptr<testsupport::RegistryFixture> windows_settings(
    RegistryValue enable, std::optional<std::string> server, std::optional<std::string> override_text = std::nullopt) {
  auto registry = std::make_unique<testsupport::RegistryFixture>();
  registry->set(Hive::CurrentUser, kSettingsKey, "ProxyEnable", std::move(enable));
  if (server) registry->set(Hive::CurrentUser, kSettingsKey, "ProxyServer", RegistryValue::text(*server));
  if (override_text)
    registry->set(Hive::CurrentUser, kSettingsKey, "ProxyOverride", RegistryValue::text(*override_text));
  return registry;
}

TEST(ChooseProxy, TakesTheFirstUsableVariableAndLeavesTheRegistryAlone) {
  FakeEnvironment env({{"HTTPS_PROXY", "ftp://nope:1"},
                       {"HTTP_PROXY", "http://user:secret@proxy.corp:3128"},
                       {"NO_PROXY", "localhost, .corp,10.0.0.0/8"}});
  const auto registry = windows_settings(RegistryValue::dword(1), "other:8080");
  testsupport::LogCapture log;
  const std::optional<Proxy> proxy = choose_proxy({env.lookup(), registry.get()});
  ASSERT_TRUE(proxy);
  EXPECT_EQ(proxy->host, "proxy.corp");
  EXPECT_EQ(proxy->port, 3128);
  EXPECT_EQ(proxy->user, "user");
  EXPECT_EQ(proxy->bypass, (std::vector<std::string>{"localhost", ".corp", "10.0.0.0/8"}));
  // The password never reaches the log.
  EXPECT_EQ(log.messages(kProxyLog),
            std::vector<std::string>{"HTTP proxy: HTTP proxy.corp:3128 (from environment variables)"});
  EXPECT_EQ(env.asked().front(), "ALL_PROXY");
}

TEST(ChooseProxy, SkipsVariablesThatAreNotUnicode) {
  FakeEnvironment env({{"ALL_PROXY", "http://pr\xFFoxy:1"}, {"http_proxy", "socks5://s:1081"}});
  testsupport::LogCapture log;
  const std::optional<Proxy> proxy = choose_proxy({env.lookup(), nullptr});
  ASSERT_TRUE(proxy);
  EXPECT_EQ(proxy->protocol, ProxyProtocol::Socks5);
  EXPECT_EQ(log.messages(kProxyLog),
            std::vector<std::string>{"HTTP proxy: SOCKS5 s:1081 (from environment variables)"});
}

TEST(ChooseProxy, FallsBackToTheWindowsSettings) {
  FakeEnvironment env({});
  const auto registry = windows_settings(RegistryValue::dword(1), "p", "<LOCAL>; *.corp;;10.* ");
  testsupport::LogCapture log;
  const std::optional<Proxy> proxy = choose_proxy({env.lookup(), registry.get()});
  ASSERT_TRUE(proxy);
  EXPECT_EQ(proxy->protocol, ProxyProtocol::Http);
  EXPECT_EQ(proxy->host, "p");
  EXPECT_EQ(proxy->port, 80);
  EXPECT_EQ(proxy->bypass, (std::vector<std::string>{"localhost", "127.0.0.1", "::1", ".corp", "10.0.0.0/8"}));
  EXPECT_EQ(log.messages(kProxyLog), std::vector<std::string>{"HTTP proxy: HTTP p:80 (from Windows proxy settings)"});
}

TEST(ChooseProxy, ABigEndianDwordEnablesTheWindowsSettings) {
  const auto registry = windows_settings(RegistryValue::dword_big_endian(1), "[fe80::1]:8080");
  const std::optional<Proxy> proxy = choose_proxy({FakeEnvironment({}).lookup(), registry.get()});
  ASSERT_TRUE(proxy);
  EXPECT_EQ(proxy->host, "[fe80::1]");
  EXPECT_EQ(proxy->port, 8080);
}

TEST(ChooseProxy, ConnectsDirectlyAndSilentlyWhenTheWindowsSettingsGiveNoProxy) {
  std::vector<std::unique_ptr<testsupport::RegistryFixture>> registries;
  registries.push_back(windows_settings(RegistryValue::dword(0), "p:8080"));
  registries.push_back(windows_settings(RegistryValue::text("1"), "p:8080"));
  registries.push_back(windows_settings(RegistryValue::qword(1), "p:8080"));
  registries.push_back(windows_settings(RegistryValue::dword(1), std::nullopt));
  registries.push_back(windows_settings(RegistryValue::dword(1), "socks=s:1080"));
  registries.push_back(std::make_unique<testsupport::RegistryFixture>());  // no Internet Settings key at all
  for (std::size_t i = 0; i < registries.size(); ++i) {
    testsupport::LogCapture log;
    EXPECT_FALSE(choose_proxy({FakeEnvironment({}).lookup(), registries[i].get()})) << i;
    EXPECT_TRUE(log.messages(kProxyLog).empty()) << i;
  }
}

TEST(ChooseProxy, WarnsAboutAServerTheClientCannotUse) {
  const auto registry = windows_settings(RegistryValue::dword(1), "[]:8080");
  testsupport::LogCapture log;
  EXPECT_FALSE(choose_proxy({FakeEnvironment({}).lookup(), registry.get()}));
  const std::vector<testsupport::LoggedLine> lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, platform::LogLevel::Warn);
  EXPECT_TRUE(lines[0].message.starts_with("ignoring the proxy in Windows proxy settings (")) << lines[0].message;
  EXPECT_TRUE(lines[0].message.ends_with("); connecting directly")) << lines[0].message;
}

}  // namespace
}  // namespace tolvane::native
