// The Ostrel slot: the Pendry index and catalog fetched over loopback HTTPS and verified, the
// freshness of a stored channel, and what the readers make of it; and Ostrel in the registry.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>

#include "channel_test_fixture.h"
#include "feed/pendry_catalog.h"
#include "feed/signature.h"
#include "local_agent.h"
#include "model/version.h"
#include "native/kes_channel/ostrel_channel.h"
#include "platform/registry.h"
#include "testsupport/channel_snapshots.h"
#include "testsupport/registry_fixture.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

using testing::kNow;
using testsupport::concat;
using testsupport::KeyType;
using testsupport::TestKey;

// Seven bytes that give the catalog its size and digest. The server never offers the installer
// itself, because these tests stop at the description of it.
constexpr std::string_view kInstallerBytes = "ostrel!";

// u8string() gives UTF-8 on every platform, whereas string() on Windows may use another encoding;
// the copy only changes the character type.
std::string utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

model::InstalledApp installed_ostrel(std::string location, std::optional<model::SemVer> version) {
  return model::InstalledApp{std::move(version), std::move(location), std::string(kOstrelPackage),
                             model::InstallOrigin::WindowsInstaller};
}

// An index with two products, of which "ledger" has no platforms, so the reader must find Ostrel
// by its id and not by position. The platform is spelled "windows-x86_64" here, unlike the
// "windows-x64" that ostrel_platform_key gives.
std::string pendry_index(std::string_view platform = "windows-x86_64", std::string_view version = "2.1.0") {
  return concat({R"({"schema":2,"created":)", std::to_string(testing::kCreated), R"(,"expires":)",
                 std::to_string(testing::kExpires), R"(,"products":[{"id":"ledger","platforms":{}},)",
                 R"({"id":"ostrel","platforms":{")", platform, R"(":{"version":")", version, R"("}}}]})"});
}

// A catalog whose one entry agrees with the default index in product, platform and version. Its
// `published` value is in seconds and comes back unchanged as the release's published_at.
std::string pendry_catalog(std::string_view url = "https://pendry.example/dl/ostrel-2.1.0.exe") {
  return concat({R"({"schema":1,"entries":[{"product":"ostrel","platform":"windows-x86_64","version":"2.1.0",)",
                 R"("kind":"exe","url":")", url, R"(","size":)", std::to_string(kInstallerBytes.size()),
                 R"(,"sha256":")", feed::sha256_hex(kInstallerBytes), R"(","published":1699990000}]})"});
}

// A machine, a clock, an installed Ostrel (or none) and a catalog product (or none).
struct OstrelWorld {
  // Has to be declared before `state`: members are initialised in order, and the state's
  // initialiser reads the public key.
  TestKey key = TestKey::generate(KeyType::P256);
  feed::Profile machine = testing::windows_machine();
  std::int64_t now = kNow;
  std::optional<model::InstalledApp> installed;
  std::optional<model::RepositoryProduct> product;
  // The lambdas read the fields through `this` at each call, so a test can change the machine,
  // clock, installed app or product after construction and the next call sees it. For the same
  // reason a world must not be copied or moved: the state would go on reading the old object.
  OstrelChannelState state{OstrelSources{[this] { return machine; }, [this] { return now; },
                                         [this] { return installed; }, [this](std::string_view) { return product; },
                                         "https://pendry.example", key.public_key_text(),
                                         feed::key_id_of(key.public_key_text())}};
};

struct PendryServer {
  testing::DocumentServer server;
  std::string index_url() const { return server.url("/pendry/index.json"); }
  std::string catalog_url() const { return server.url("/pendry/catalog.json"); }
  // Puts up a complete, valid set. The signature covers the exact text of the index, so a test
  // that changes the index has to publish again with the key; the catalog gets no signature file
  // of its own.
  void publish(const TestKey& key, const std::string& index = pendry_index(),
               const std::string& catalog = pendry_catalog()) {
    server.put("/pendry/index.json", index);
    server.put("/pendry/index.json.sig", key.signature_file(index));
    server.put("/pendry/catalog.json", catalog);
  }
};

TEST(OstrelChannel, RefreshFetchesVerifiesAndStoresTheChannel) {
  OstrelWorld world;
  PendryServer pendry;
  pendry.publish(world.key);
  const HttpAgent agent = local_agent(pendry.server.ca_file(), true);
  Result<void> refreshed = world.state.refresh(agent, pendry.index_url(), pendry.catalog_url());
  ASSERT_TRUE(refreshed) << refreshed.error();

  std::optional<feed::OstrelChannel> channel = world.state.snapshot();
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->version, "2.1.0");
  EXPECT_EQ(channel->trust, feed::IndexTrust::Verified);
  ASSERT_TRUE(channel->installer);
  EXPECT_EQ(channel->installer->url, "https://pendry.example/dl/ostrel-2.1.0.exe");
  // A default status means no notices and nothing blocked.
  EXPECT_EQ(world.state.status(), OstrelStatus{});

  // The result is one of three things: a release, an error text when the stored channel is
  // refused, or OstrelNoChannel when there is none.
  OstrelReleaseResult result = world.state.release("ostrel");
  const auto* release = std::get_if<model::Release>(&result);
  ASSERT_TRUE(release);
  EXPECT_EQ(release->tag, "2.1.0");
  EXPECT_EQ(release->version, model::parse_version("2.1.0"));
  EXPECT_EQ(release->name, "Ostrel 2.1.0");
  EXPECT_EQ(release->published_at, 1'699'990'000);
  // With no catalog product set, the page falls back to the home address given to the sources.
  EXPECT_EQ(release->html_url, "https://pendry.example");
  EXPECT_EQ(release->notes,
            concat({R"({"ar":")", kOstrelNotesAr, R"(","en":")", kOstrelNotesEn, R"(","installer_version":"2.1.0"})"}));
  EXPECT_FALSE(release->prerelease);
  // The asset is put together from the catalog entry: the name is the last part of the address,
  // and size and digest are taken from the entry.
  const model::Asset installer{"ostrel-2.1.0.exe", kInstallerBytes.size(), "https://pendry.example/dl/ostrel-2.1.0.exe",
                               feed::sha256_hex(kInstallerBytes)};
  EXPECT_EQ(release->assets, std::vector<model::Asset>{installer});
  // Offered because no Ostrel is installed in this world.
  EXPECT_EQ(world.state.release_state(*release), installer);
  EXPECT_TRUE(world.state.build_matches(installer));

  // The catalog product's English page is the release page when the catalog has one.
  model::RepositoryProduct product;
  product.id = "ostrel";
  product.page = model::Localized{"https://pendry.example/ostrel", "https://pendry.example/ar/ostrel"};
  world.product = product;
  EXPECT_EQ(std::get<model::Release>(world.state.release("ostrel")).html_url, "https://pendry.example/ostrel");

  // A failed refresh drops the earlier good channel.
  pendry.server.remove("/pendry/catalog.json");
  // The index and its signature are still served, so the refresh gets as far as the catalog before
  // it fails.
  EXPECT_EQ(world.state.refresh(agent, pendry.index_url(), pendry.catalog_url()).error(), "Ostrel catalog unavailable");
  EXPECT_FALSE(world.state.snapshot());
  // After the failure readers see no channel at all, not an error text, and the status stays at
  // its default; the error is only in what refresh returned.
  EXPECT_TRUE(std::holds_alternative<OstrelNoChannel>(world.state.release("ostrel")));
  EXPECT_EQ(world.state.status(), OstrelStatus{});
  EXPECT_FALSE(world.state.build_matches(installer));
}

TEST(OstrelChannel, RefreshFailures) {
  struct Case {
    std::string name;
    // Applied after a valid publish, so each case spoils one thing and the expected error can have
    // no other cause.
    std::function<void(PendryServer&, const TestKey&)> change;
    bool http_addresses = false;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"unsigned index, whatever the test switch says",
       [](PendryServer& p, const TestKey&) { p.server.remove("/pendry/index.json.sig"); }, false,
       feed::bilingual_text(feed::FeedError::Unsigned)},
      {"signed by another key",
       [](PendryServer& p, const TestKey&) {
         // Signs the very text that is being served, so the signature is well formed and only the
         // key is wrong.
         p.server.put("/pendry/index.json.sig", TestKey::generate(KeyType::P256).signature_file(pendry_index()));
       },
       false, feed::bilingual_text(feed::FeedError::SignatureInvalid)},
      {"index missing", [](PendryServer& p, const TestKey&) { p.server.remove("/pendry/index.json"); }, false,
       "Ostrel index unavailable"},
      {"catalog missing", [](PendryServer& p, const TestKey&) { p.server.remove("/pendry/catalog.json"); }, false,
       "Ostrel catalog unavailable"},
      {"plain http even on the loopback host", [](PendryServer&, const TestKey&) {}, true, "Invalid Ostrel source URL"},
      {"catalog with an http installer",
       [](PendryServer& p, const TestKey& key) {
         // Published again with the right key, so the index still passes and the refusal comes
         // from the installer's address in the catalog.
         p.publish(key, pendry_index(), pendry_catalog("http://pendry.example/dl/ostrel-2.1.0.exe"));
       },
       false, feed::bilingual_text(feed::FeedError::InvalidRelease)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OstrelWorld world;
    PendryServer pendry;
    pendry.publish(world.key);
    c.change(pendry, world.key);
    const HttpAgent agent = local_agent(pendry.server.ca_file(), true);
    std::string index = pendry.index_url();
    std::string catalog = pendry.catalog_url();
    if (c.http_addresses) {
      // The expected error speaks of the address and not of an unavailable index, which shows that
      // the scheme is checked for loopback hosts as well.
      index = "http://127.0.0.1/pendry/index.json";
      catalog = "http://127.0.0.1/pendry/catalog.json";
    }
    Result<void> refreshed = world.state.refresh(agent, index, catalog);
    ASSERT_FALSE(refreshed);
    EXPECT_EQ(refreshed.error(), c.error);
    // A failed refresh leaves nothing half stored, even when the index alone was good.
    EXPECT_FALSE(world.state.snapshot());
  }
}

TEST(OstrelChannel, MachinesWithoutAnOfferFetchNothing) {
  OstrelWorld world;
  PendryServer pendry;
  pendry.publish(world.key);
  const HttpAgent agent = local_agent(pendry.server.ca_file(), true);
  // Changed after the state was built; refresh asks for the machine when it runs.
  world.machine.os = feed::OsFamily::Linux;
  EXPECT_TRUE(world.state.refresh(agent, pendry.index_url(), pendry.catalog_url()));
  EXPECT_FALSE(world.state.snapshot());
  // The documents are there to be fetched, so an empty request list shows that the machine is
  // ruled out before any download. That counts as success, not as an error.
  EXPECT_TRUE(pendry.server.server().requests().empty());

  // The index lists Ostrel for another platform only: no channel, no error.
  world.machine = testing::windows_machine();
  // The new index needs a new signature, otherwise this would end as a signature error and not as
  // a missing offer.
  pendry.publish(world.key, pendry_index("macos-aarch64"));
  EXPECT_TRUE(world.state.refresh(agent, pendry.index_url(), pendry.catalog_url()));
  EXPECT_FALSE(world.state.snapshot());
}

TEST(OstrelChannel, PlatformKeys) {
  struct Case {
    feed::OsFamily os;
    model::Arch native;
    std::optional<std::string_view> key;
  };
  // The key joins system and native architecture, as in Windows and Arm64 giving "windows-arm64".
  // 32-bit x86 and systems other than Windows and macOS have no key, whatever their architecture.
  const std::vector<Case> cases = {
      {feed::OsFamily::Windows, model::Arch::X64, "windows-x64"},
      {feed::OsFamily::Windows, model::Arch::Arm64, "windows-arm64"},
      {feed::OsFamily::Macos, model::Arch::X64, "macos-x64"},
      {feed::OsFamily::Macos, model::Arch::Arm64, "macos-arm64"},
      {feed::OsFamily::Windows, model::Arch::X86, std::nullopt},
      {feed::OsFamily::Linux, model::Arch::X64, std::nullopt},
      {feed::OsFamily::Other, model::Arch::Arm64, std::nullopt},
  };
  for (const Case& c : cases) {
    feed::Profile profile = testing::windows_machine();
    profile.os = c.os;
    profile.native_arch = c.native;
    profile.process_arch = model::Arch::X64;  // an x64 launcher on an ARM64 machine still asks for ARM64
    EXPECT_EQ(ostrel_platform_key(profile), c.key);
  }
}

// A valid channel built without a server. The parameter changes only the installer's version; the
// channel's own version stays 2.1.0, so tests can compare installer and installed app by
// themselves.
feed::OstrelChannel stored_channel(std::string_view installer_version = "2.1.0") {
  feed::OstrelChannel channel;
  channel.version = "2.1.0";
  channel.created = testing::kCreated;
  channel.expires = testing::kExpires;
  channel.trust = feed::IndexTrust::Verified;
  channel.installer = feed::OstrelInstaller{"ostrel",
                                            "windows-x86_64",
                                            std::string(installer_version),
                                            "exe",
                                            "https://pendry.example/dl/ostrel.exe",
                                            7,
                                            feed::sha256_hex("ostrel!"),
                                            std::nullopt};
  return channel;
}

TEST(OstrelChannel, FreshnessOfTheStoredChannel) {
  struct Case {
    std::string name;
    std::int64_t created;
    std::int64_t now;
    feed::IndexTrust trust;
    std::optional<feed::FeedError> failure;
  };
  // The cases sit on the limits. A creation time 299 seconds ahead of the clock is tolerated and
  // 301 is not, which allows for clocks that differ a little. The end is exclusive: a channel is
  // expired from the second in which now equals expires.
  const std::vector<Case> cases = {
      {"inside", testing::kCreated, kNow, feed::IndexTrust::Verified, std::nullopt},
      {"unsigned allowed", testing::kCreated, kNow, feed::IndexTrust::UnsignedAllowed, std::nullopt},
      {"untrusted", testing::kCreated, kNow, feed::IndexTrust::SignatureInvalid, feed::FeedError::SignatureInvalid},
      {"created 299 s ahead", kNow + 299, kNow, feed::IndexTrust::Verified, std::nullopt},
      {"created 301 s ahead", kNow + 301, kNow, feed::IndexTrust::Verified, feed::FeedError::FutureDated},
      {"now is expires", testing::kCreated, testing::kExpires, feed::IndexTrust::Verified, feed::FeedError::Expired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OstrelWorld world;
    feed::OstrelChannel channel = stored_channel();
    channel.created = c.created;
    channel.trust = c.trust;
    // Stored directly, because refresh would refuse an invalid signature and such a channel could
    // never reach the readers that way.
    testsupport::store_ostrel_channel(world.state, channel);
    // Set after storing: freshness is judged when a reader asks, so a channel that was good when
    // stored can go stale later.
    world.now = c.now;
    // The stored channel has an installer with a plain file name, so there is a value to take.
    const model::Asset asset = *installer_file_name(channel);
    model::Release listing;
    listing.assets = {asset};
    OstrelReleaseResult release = world.state.release("ostrel");
    OstrelStatus status = world.state.status();
    // A stale channel still matches its own installer; only freshness-aware readers refuse it.
    EXPECT_TRUE(world.state.build_matches(asset));
    if (c.failure) {
      // The same failure takes two forms: one bilingual text in the release result, and a notice
      // with English and Arabic apart in the status.
      EXPECT_EQ(release, OstrelReleaseResult(feed::bilingual_text(*c.failure)));
      EXPECT_TRUE(status.blocked);
      EXPECT_EQ(status.notices,
                (std::vector<model::Localized>{{std::string(feed::feed_error_message(*c.failure, "en")),
                                                std::string(feed::feed_error_message(*c.failure, "ar"))}}));
      // The listing holds the right asset and nothing is installed, so only the staleness can
      // withhold the offer.
      EXPECT_FALSE(world.state.release_state(listing));
    } else {
      EXPECT_TRUE(std::holds_alternative<model::Release>(release));
      EXPECT_EQ(status, OstrelStatus{});
      EXPECT_EQ(world.state.release_state(listing), asset);
    }
  }
}

TEST(OstrelChannel, InstallerAssetNames) {
  struct Case {
    std::string url;
    std::optional<std::string> name;
  };
  // The name is what follows the last slash, and it is accepted or refused as it stands. An empty
  // name, a space, a percent sign or a letter outside ASCII gives no asset; "%20" is not decoded
  // into a space first.
  const std::vector<Case> cases = {
      {"https://pendry.example/dl/Ostrel_Setup-2.1.0.exe", "Ostrel_Setup-2.1.0.exe"},
      {"https://pendry.example/dl/", std::nullopt},
      {"https://pendry.example/dl/ostrel setup.exe", std::nullopt},
      {"https://pendry.example/dl/ostrel%20setup.exe", std::nullopt},
      {"https://pendry.example/dl/ostrél.exe", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    feed::OstrelChannel channel = stored_channel();
    channel.installer->url = c.url;
    std::optional<model::Asset> asset = installer_file_name(channel);
    if (!c.name) {
      EXPECT_FALSE(asset);
      continue;
    }
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->name, *c.name);
    EXPECT_EQ(asset->url, c.url);
    EXPECT_EQ(asset->size, 7U);
  }
  feed::OstrelChannel upper = stored_channel();
  // Digests are brought to lower case when the asset is made, so a catalog that writes them in
  // capitals yields the same asset as one that doesn't.
  upper.installer->sha256 = "ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789";
  EXPECT_EQ(installer_file_name(upper)->sha256, "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789");
  feed::OstrelChannel none = stored_channel();
  none.installer.reset();
  EXPECT_FALSE(installer_file_name(none));
  // Without a version the field is a JSON null without quotes, so the notes remain valid JSON with
  // the same three keys.
  EXPECT_EQ(ostrel_release_notes(std::nullopt),
            concat({R"({"ar":")", kOstrelNotesAr, R"(","en":")", kOstrelNotesEn, R"(","installer_version":null})"}));
}

TEST(OstrelChannel, InstallerOfferedOnlyWhenNewerThanTheInstalledOne) {
  struct Case {
    std::string name;
    std::string installer_version;
    std::optional<model::InstalledApp> installed;
    bool offered;
  };
  // Only a strictly newer installer is offered over an installed one: 1.5.0 over 1.4.0, but
  // neither 1.4.0 nor 1.3.9. If the installed version is unknown nothing is offered, since the
  // installer can't be shown to be newer.
  const std::vector<Case> cases = {
      {"not installed", "1.4.0", std::nullopt, true},
      {"same version installed", "1.4.0", installed_ostrel("ostrel-app.exe", model::parse_version("1.4.0")), false},
      {"newer installer", "1.5.0", installed_ostrel("ostrel-app.exe", model::parse_version("1.4.0")), true},
      {"older installer", "1.3.9", installed_ostrel("ostrel-app.exe", model::parse_version("1.4.0")), false},
      {"installed version unknown", "1.5.0", installed_ostrel("ostrel-app.exe", std::nullopt), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OstrelWorld world;
    world.installed = c.installed;
    feed::OstrelChannel channel = stored_channel(c.installer_version);
    testsupport::store_ostrel_channel(world.state, channel);
    const model::Asset asset = *installer_file_name(channel);
    model::Release listing;
    listing.assets = {asset};
    EXPECT_EQ(world.state.release_state(listing).has_value(), c.offered);
  }

  // The release must list the very asset: a digest in upper case is another asset.
  OstrelWorld world;
  feed::OstrelChannel channel = stored_channel();
  testsupport::store_ostrel_channel(world.state, channel);
  model::Asset upper = *installer_file_name(channel);
  // The cast to unsigned char is needed because toupper is undefined for negative values of char.
  for (char& ch : *upper.sha256) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  model::Release listing;
  listing.assets = {upper};
  EXPECT_FALSE(world.state.release_state(listing));
  // A release without assets can't list the installer, so it gets no offer even though the channel
  // is good.
  EXPECT_FALSE(world.state.release_state(model::Release{}));
}

constexpr std::string_view kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// One uninstall entry to be written to the fixture. For location and version, nullopt means that
// the value is absent, which is a different case from a value that is present but empty.
struct OstrelEntry {
  platform::Hive hive;
  platform::RegistryView view;
  std::string subkey;
  std::string name;
  std::string publisher;
  std::optional<std::string> location;
  std::optional<std::string> version;
};

void add_entry(testsupport::RegistryFixture& registry, const OstrelEntry& e) {
  const std::string path = concat({kUninstall, "\\", e.subkey});
  registry.set(e.hive, path, "DisplayName", platform::RegistryValue::text(e.name), e.view);
  registry.set(e.hive, path, "Publisher", platform::RegistryValue::text(e.publisher), e.view);
  // Left out entirely when there is no location, so detection meets a missing value and not an
  // empty one.
  if (e.location) registry.set(e.hive, path, "InstallLocation", platform::RegistryValue::text(*e.location), e.view);
  if (e.version) registry.set(e.hive, path, "DisplayVersion", platform::RegistryValue::text(*e.version), e.view);
}

TEST(OstrelChannel, DetectedInTheUninstallKeys) {
  using platform::Hive;
  using platform::RegistryView;
  testsupport::TempDir user_dir;
  testsupport::TempDir machine_dir;
  testsupport::TempDir empty_dir;
  testsupport::TempDir folder_dir;
  // The temporary stream closes at the end of the statement, so the file is complete before
  // detection looks for it.
  std::ofstream(user_dir / "ostrel-app.exe") << "exe";
  std::ofstream(machine_dir / "ostrel-app.exe") << "exe";
  // A directory under the program's name: a check for mere existence would accept it, so the case
  // below demands a regular file.
  std::filesystem::create_directory(folder_dir / "ostrel-app.exe");
  const std::string user = utf8(user_dir.path());
  const std::string machine = utf8(machine_dir.path());

  struct Case {
    std::string name;
    std::vector<OstrelEntry> entries;
    std::optional<model::InstalledApp> found;
  };
  // Goes through a filesystem path so that the separator matches the platform, and through UTF-8
  // so that the text compares equal to what detection reports.
  const auto at = [](const std::string& folder) {
    return utf8(std::filesystem::path(std::u8string(folder.begin(), folder.end())) / "ostrel-app.exe");
  };
  // Publisher and display name must match exactly: "Ostrel 2" is refused, while "Ostrel" and
  // "Pendry Ostrel" both count. In the case where the user's entry wins, the machine's entry is
  // written first, so the order of writing can't explain the result. In the last case the user's
  // 9.0.0 has no program in its folder, so the search goes on and finds the machine's 1.3.0.
  const std::vector<Case> cases = {
      {"per-user entry",
       {{Hive::CurrentUser, RegistryView::Default, "Pendry Ostrel", "Pendry Ostrel", "Kesmark", user, "1.4.0"}},
       installed_ostrel(at(user), model::parse_version("1.4.0"))},
      {"per-user wins over the machine",
       {{Hive::LocalMachine, RegistryView::Bits64, "Pendry Ostrel", "Ostrel", "Kesmark", machine, "1.3.0"},
        {Hive::CurrentUser, RegistryView::Default, "com.kesmark.ostrel", "Ostrel", "Kesmark", user, "1.4.0"}},
       installed_ostrel(at(user), model::parse_version("1.4.0"))},
      {"32-bit view, no version",
       {{Hive::LocalMachine, RegistryView::Bits32, "com.kesmark.ostrel", "Ostrel", "Kesmark", machine, std::nullopt}},
       installed_ostrel(at(machine), std::nullopt)},
      {"another publisher",
       {{Hive::CurrentUser, RegistryView::Default, "Pendry Ostrel", "Ostrel", "Pendry", user, "1.4.0"}},
       std::nullopt},
      {"another name",
       {{Hive::CurrentUser, RegistryView::Default, "Pendry Ostrel", "Ostrel 2", "Kesmark", user, "1.4.0"}},
       std::nullopt},
      {"no install location",
       {{Hive::CurrentUser, RegistryView::Default, "Pendry Ostrel", "Ostrel", "Kesmark", std::nullopt, "1.4.0"}},
       std::nullopt},
      {"empty install location",
       {{Hive::CurrentUser, RegistryView::Default, "Pendry Ostrel", "Ostrel", "Kesmark", "", "1.4.0"}},
       std::nullopt},
      {"no program in the folder",
       {{Hive::CurrentUser, RegistryView::Default, "Pendry Ostrel", "Ostrel", "Kesmark", utf8(empty_dir.path()),
         "1.4.0"}},
       std::nullopt},
      {"a folder of the program's name",
       {{Hive::CurrentUser, RegistryView::Default, "Pendry Ostrel", "Ostrel", "Kesmark", utf8(folder_dir.path()),
         "1.4.0"}},
       std::nullopt},
      {"bad per-user entry, good machine entry",
       {{Hive::CurrentUser, RegistryView::Default, "Pendry Ostrel", "Ostrel", "Kesmark", utf8(empty_dir.path()),
         "9.0.0"},
        {Hive::LocalMachine, RegistryView::Bits64, "Pendry Ostrel", "Ostrel", "Kesmark", machine, "1.3.0"}},
       installed_ostrel(at(machine), model::parse_version("1.3.0"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh registry for each case, so entries from an earlier one can't be found.
    testsupport::RegistryFixture registry;
    for (const OstrelEntry& e : c.entries) add_entry(registry, e);
    EXPECT_EQ(detect_ostrel(registry), c.found);
  }
}

}  // namespace
}  // namespace tolvane::native
