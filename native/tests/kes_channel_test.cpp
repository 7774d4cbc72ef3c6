// The channel refresh end to end: a signed channel served over loopback HTTPS, verified, kept
// as a snapshot, and turned into the per-app answers and events; and every way a channel is left out.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "channel_test_fixture.h"
#include "local_agent.h"
#include "model/brand_profile.h"
#include "model/profile_lookup.h"
#include "model/version.h"
#include "native/kes_channel/channel_builds.h"
#include "native/kes_channel/download_authorization.h"
#include "profile_state_fixture.h"
#include "testsupport/log_capture.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

using testing::Build;
using testing::DocumentServer;
using testing::kNow;
using testsupport::KeyType;
using testsupport::TestKey;

// The tests count the lines under this target: a refresh that leaves one channel out must write
// exactly one, and a refresh that keeps it must write none.
constexpr std::string_view kLogTarget = "brindle_launcher_native::kes_channel";

// One channel world: the server, the key, the catalog and the seams of a KesChannel.
struct ChannelWorld {
  // Declared ahead of agent on purpose. Members are initialised in declaration order, and the
  // agent's initializer reads this server's certificate file.
  DocumentServer server;
  TestKey key = TestKey::generate(KeyType::P256);
  std::vector<model::RepositoryProduct> products;
  // An id without an entry makes the repository_key seam answer nothing, which is how a test plays
  // an unknown repository.
  std::map<std::string, std::string> repository_keys;  // repository id -> key text
  std::map<std::string, std::string> environment;
  std::vector<std::string> app_ids = {"quill", "ledger"};
  bool fixed_app_ids = true;  // false: the notes go to the apps of the refreshed profile
  // Held by shared pointer so that the channel's clock seam keeps its own reference to it. A store
  // here moves the time the channel sees, also after channel() has built it.
  std::shared_ptr<std::atomic<std::int64_t>> now = std::make_shared<std::atomic<std::int64_t>>(kNow);
  // Finds no installed app and no repository product. channel() hands out its address, so a test
  // must declare the world before the channel and let the channel be destroyed first.
  OstrelChannelState ostrel{OstrelSources{[] { return testing::windows_machine(); }, [] { return kNow; },
                                          [] { return std::optional<model::InstalledApp>(); },
                                          [](std::string_view) { return std::optional<model::RepositoryProduct>(); },
                                          "https://pendry.example", "", ""}};
  HttpAgent agent = local_agent(server.ca_file(), true);

  // Both products name the same index address and repository, so they end up in one channel and
  // share its snapshot: whatever refuses the channel takes both away.
  ChannelWorld() {
    products = {testing::channel_product("quill", index_url()), testing::channel_product("ledger", index_url())};
    repository_keys["core"] = key.public_key_text();
  }

  std::string index_url() const { return server.url("/channel/beta/index.json"); }

  // Builds a channel whose seams capture this world and read its fields when they are called.
  // Products, keys and environment changed later are therefore seen by the next refresh, while the
  // world itself must stay in place and outlive the channel.
  std::unique_ptr<KesChannel> channel() {
    ChannelSources sources;
    sources.products = [this] { return products; };
    sources.repository_key = [this](std::string_view id) -> std::optional<std::string> {
      const auto found = repository_keys.find(std::string(id));
      if (found == repository_keys.end()) return std::nullopt;
      return found->second;
    };
    // The repositories' own blocks are another module's; left to the process-wide list, a test that
    // stored a refresh before this one would block these products.
    sources.block_reason = [](std::string_view) { return Result<void>(); };
    // Read once, when the channel is built, unlike the maps above. A test that wants the apps of
    // the refreshed profile must clear fixed_app_ids before it calls channel(); the app_ids seam
    // then stays unset.
    if (fixed_app_ids) sources.app_ids = [this](const model::BrandProfile&) { return app_ids; };
    sources.find_product = [](std::string_view) { return std::optional<model::RepositoryProduct>(); };
    // Answers from the map and not from the process, so a TOLVANE_ALLOW_UNSIGNED set on the
    // computer running the tests cannot change a result. An absent name gives no value, which
    // differs from a name set to some other text.
    sources.environment = [this](std::string_view name) -> std::optional<std::string> {
      const auto found = environment.find(std::string(name));
      if (found == environment.end()) return std::nullopt;
      return found->second;
    };
    sources.now = [clock = now] { return clock->load(); };
    // Both probes report a Windows machine whatever system runs the tests. That is why quill's
    // .msi is chosen and ledger's .dmg never is.
    sources.probe_machine = [] { return testing::windows_machine(); };
    sources.probe_requirements = [](const std::filesystem::path&) { return testing::windows_machine(); };
    sources.ostrel = &ostrel;
    return std::make_unique<KesChannel>(std::move(sources));
  }

  // Signs with this world's key, whose public text the constructor stored under "core". Release
  // notes are not served by this, so a test that expects them has to put them on the server
  // itself.
  void publish(const std::vector<Build>& builds, std::int64_t created = testing::kCreated,
               std::int64_t expires = testing::kExpires) {
    testing::publish_channel(server, key, builds, created, expires);
  }
  // Serves notes for quill only. The paths carry the 1.4.2 folder of quill_build(), so they must
  // change together with that build.
  void publish_notes() {
    server.put("/quill/1.4.2/notes.en.md", "Faster brushes.");
    server.put("/quill/1.4.2/notes.ar.md", "فرش أسرع.");
  }
};

model::ProfileApp app_row(std::string id, std::string name) {
  model::ProfileApp app;
  app.id = std::move(id);
  app.name = std::move(name);
  return app;
}

// The stream is a temporary that closes at the end of its statement, so the bytes are on disk
// before the path is returned. Binary mode keeps Windows from rewriting line ends, which would
// change the size and the hash.
std::filesystem::path write_file(const testsupport::TempDir& dir, std::string_view name, std::string_view bytes) {
  const std::filesystem::path path = dir / std::string(name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Each stage feeds the next: the refresh gives the snapshot, the snapshot the release, the release
// the build, and the build's asset the download checks. The release and build are kept for the
// end, where the same calls must fail once the channel is refused.
TEST(KesChannelRefresh, SignedChannelGivesBuildsReleasesEventsAndAuthorizesTheInstaller) {
  ChannelWorld world;
  world.publish({testing::quill_build(), testing::ledger_build()});
  world.publish_notes();
  auto channel = world.channel();
  channel->refresh(world.agent, *model::active_profile());

  // This is the test's own copy, so it stays readable after a later refresh has dropped the
  // channel.
  std::optional<ChannelSnapshot> snapshot = channel->entry("quill");
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->trust, feed::IndexTrust::Verified);
  EXPECT_EQ(snapshot->base, world.server.base_url());
  EXPECT_EQ(snapshot->index_url, world.index_url());
  EXPECT_EQ(snapshot->signature_url, world.index_url() + ".sig");
  EXPECT_EQ(snapshot->created, testing::kCreated);
  EXPECT_EQ(snapshot->expires, testing::kExpires);
  EXPECT_EQ(snapshot->product_ids, (std::unordered_set<std::string>{"quill", "ledger"}));
  // Every manifest file becomes an entry, in index then manifest order.
  ASSERT_EQ(snapshot->entries.size(), 3U);
  // Entry addresses are relative to the snapshot's base; the release's asset further down carries
  // the full address. Two files from quill and one from ledger make the three entries.
  EXPECT_EQ(snapshot->entries[0].url, "quill/1.4.2/Quill-1.4.2-x64.msi");
  EXPECT_EQ(snapshot->entries[1].url, "quill/LICENSE");
  EXPECT_EQ(snapshot->entries[2].url, "ledger/ledger-0.9.0.dmg");
  // Notes only for the build chosen for this machine; ledger has none here.
  EXPECT_EQ(snapshot->notes, (std::map<std::string, std::string>{
                                 {"quill/1.4.2/Quill-1.4.2-x64.msi", R"({"ar":"فرش أسرع.","en":"Faster brushes."})"}}));

  const model::ProfileApp quill = app_row("quill", "Quill");
  ChannelRowEvents row = channel_row_events(*channel, *model::active_profile(), quill, false);
  const auto* found = std::get_if<CheckFound>(&row.outcome);
  ASSERT_TRUE(found);
  const model::Release& release = found->release;
  // The revision is folded into the last number of the tag: 1.4.2 r3 becomes 1.4.203. The name
  // keeps the two apart.
  EXPECT_EQ(release.tag, "1.4.203");
  EXPECT_EQ(release.version, model::parse_version("1.4.203"));
  EXPECT_EQ(release.name, "Quill 1.4.2 r3");
  EXPECT_EQ(release.published_at, 1'699'990'000);
  EXPECT_EQ(release.html_url, model::releases_page_url(*model::active_profile(), quill));
  EXPECT_EQ(release.notes, R"({"ar":"فرش أسرع.","en":"Faster brushes."})");
  EXPECT_FALSE(release.prerelease);
  // Size and hash are worked out from the fixture's bytes, so changing the fixture's installer
  // does not break the expectation.
  const std::string installer_bytes = testing::quill_build().files[0].bytes;
  const model::Asset expected_asset{"Quill-1.4.2-x64.msi", installer_bytes.size(),
                                    world.server.url("/quill/1.4.2/Quill-1.4.2-x64.msi"),
                                    feed::sha256_hex(installer_bytes)};
  EXPECT_EQ(release.assets, std::vector<model::Asset>{expected_asset});

  // The order matters: the build findings come first, then the check result, which must equal the
  // outcome returned beside the events.
  ASSERT_EQ(row.events.size(), 2U);
  const auto* builds = std::get_if<event::ChannelBuilds>(&row.events[0]);
  ASSERT_TRUE(builds);
  EXPECT_EQ(builds->app_id, "quill");
  EXPECT_FALSE(builds->blocked);
  EXPECT_TRUE(builds->lines.empty());
  const auto* check = std::get_if<event::AppCheck>(&row.events[1]);
  ASSERT_TRUE(check);
  EXPECT_EQ(check->app_id, "quill");
  EXPECT_FALSE(check->from_release_source);
  EXPECT_EQ(check->outcome, row.outcome);

  // The launcher's own row gets ChannelBuilds alone.
  EXPECT_EQ(channel_row_events(*channel, *model::active_profile(), quill, true).events.size(), 1U);
  // Builds for another system only: coming soon, no findings.
  EXPECT_TRUE(std::holds_alternative<CheckComingSoon>(
      channel_release(*channel, *model::active_profile(), app_row("ledger", "Ledger"))));
  EXPECT_EQ(channel_builds(*channel, "ledger"), ChannelBuildNotices{});

  // Goes back from a release to the file to install by asking the current snapshot. The same call
  // with the same release finds nothing once the channel has been refused.
  std::optional<InstallBuild> build = resolve_channel_build(*channel, "quill", release);
  ASSERT_TRUE(build);
  EXPECT_EQ(build->asset, expected_asset);
  EXPECT_EQ(build->kind, model::PackageKind::Msi);

  testsupport::TempDir dir;
  EXPECT_EQ(error_text(check_channel_build(*channel, build->asset, dir.path())), std::nullopt);
  EXPECT_EQ(error_text(authorize_download(*channel, build->asset, write_file(dir, "good.msi", installer_bytes))),
            std::nullopt);
  // Only the first byte changes and the length stays, so the size check passes and the hash has to
  // catch it.
  std::string wrong = installer_bytes;
  wrong[0] = 'Q';
  EXPECT_EQ(error_text(authorize_download(*channel, build->asset, write_file(dir, "wrong.msi", wrong))),
            feed::bilingual_text(feed::FeedError::IntegrityFailed));
  // One byte short, so size and hash are both wrong. Expecting SizeMismatch fixes the order: the
  // size is judged before the hash.
  EXPECT_EQ(
      error_text(authorize_download(*channel, build->asset, write_file(dir, "short.msi", installer_bytes.substr(1)))),
      feed::bilingual_text(feed::FeedError::SizeMismatch));

  // One manifest byte changed: the whole channel goes, with the integrity error in the log.
  const std::string manifest_path = testsupport::concat({"/", testing::quill_build().manifest_url});
  // The last byte is replaced, not removed, so the manifest keeps its length. The index and its
  // signature are untouched, so the failure comes from the manifest's content and not from the
  // signature.
  std::string manifest = world.server.get(manifest_path);
  manifest[manifest.size() - 1] = ' ';
  world.server.put(manifest_path, manifest);
  // Starts after the first refresh, so the count of one below covers the refused refresh alone.
  testsupport::LogCapture log;
  channel->refresh(world.agent, *model::active_profile());
  EXPECT_FALSE(channel->entry("quill"));
  EXPECT_FALSE(channel->entry("ledger"));
  const std::vector<std::string> messages = log.messages(kLogTarget);
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_NE(messages[0].find(feed::feed_error_message(feed::FeedError::IntegrityFailed, "en")), std::string::npos)
      << messages[0];
  // Its apps tell the user why, in both languages.
  const std::string integrity = std::string(feed::feed_error_message(feed::FeedError::IntegrityFailed, "en")) + " / " +
                                std::string(feed::feed_error_message(feed::FeedError::IntegrityFailed, "ar"));
  EXPECT_EQ(channel_release(*channel, *model::active_profile(), quill),
            CheckOutcome(CheckNotAvailable{integrity, CheckFault::None}));
  EXPECT_EQ(channel_builds(*channel, "quill"), ChannelBuildNotices{});
  EXPECT_FALSE(resolve_channel_build(*channel, "quill", release));
  EXPECT_EQ(error_text(check_channel_build(*channel, build->asset, dir.path())),
            std::string(kDownloadChannelUnavailable));
  // good.msi still holds the right bytes and was accepted above. It is refused now because no
  // snapshot is left to compare it with.
  EXPECT_EQ(error_text(authorize_download(*channel, build->asset, dir / "good.msi")),
            std::string(kDownloadChannelUnavailable));
}

// Each way a channel is kept or left out, with the reason the log gives.
TEST(KesChannelRefresh, ChannelIsKeptOrLeftOutWithItsReason) {
  // One row of the table: change edits a freshly published world, and the remaining fields say
  // what the refresh must then leave behind. The reason is looked for as a part of the log line,
  // not as the whole of it.
  struct Case {
    std::string name;
    std::function<void(ChannelWorld&)> change;
    std::optional<feed::IndexTrust> kept;  // none: left out
    std::string reason;                    // in the log line when left out
    CheckFault fault = CheckFault::None;   // what its apps report when left out
  };
  const std::string index = "/channel/beta/index.json";
  const std::string signature = testsupport::concat({index, ".sig"});
  const std::string unsigned_text(feed::feed_error_message(feed::FeedError::Unsigned, "en"));
  // The time rows mark both edges. With the clock at kCreated - 300 the index is dated 300 s ahead
  // and is kept; at kCreated - 301 it is refused. With the clock at kExpires - 1 it is kept, and
  // at kExpires itself it has already expired.
  const std::vector<Case> cases = {
      {"signed", [](ChannelWorld&) {}, feed::IndexTrust::Verified, ""},
      {"signature missing", [&](ChannelWorld& w) { w.server.remove(signature); }, std::nullopt, unsigned_text,
       CheckFault::SignatureInvalid},
      {"signature missing, unsigned allowed",
       [&](ChannelWorld& w) {
         // A missing signature counts as unsigned, which the switch may allow. A signature request
         // answered with 500 is another matter: that row expects Offline, since nothing is known
         // about the signature.
         w.server.remove(signature);
         w.environment["TOLVANE_ALLOW_UNSIGNED"] = "1";
       },
       feed::IndexTrust::UnsignedAllowed, ""},
      {"signature missing, switch not exactly 1",
       [&](ChannelWorld& w) {
         w.server.remove(signature);
         // The trailing space is the point: the value is compared whole, with no trimming and no
         // reading as a number.
         w.environment["TOLVANE_ALLOW_UNSIGNED"] = "1 ";
       },
       std::nullopt, unsigned_text, CheckFault::SignatureInvalid},
      {"signature by another key",
       [&](ChannelWorld& w) {
         // A well-formed signature over the very bytes being served, but made by a key the
         // repository does not have. It needs the published index, so it must run after publish().
         w.server.put(signature, TestKey::generate(KeyType::Ed25519).signature_file(w.server.get(index)));
       },
       std::nullopt, std::string(feed::feed_error_message(feed::FeedError::SignatureInvalid, "en")),
       CheckFault::SignatureInvalid},
      {"repository unknown: the built-in key is asked", [](ChannelWorld& w) { w.repository_keys.clear(); },
       std::nullopt, std::string(feed::feed_error_message(feed::FeedError::SignatureInvalid, "en")),
       CheckFault::SignatureInvalid},
      {"signature answer 500", [&](ChannelWorld& w) { w.server.fail(signature, 500); }, std::nullopt, "500",
       CheckFault::Offline},
      {"index missing", [&](ChannelWorld& w) { w.server.remove(index); }, std::nullopt, "not found",
       CheckFault::NotFound},
      {"manifest missing", [](ChannelWorld& w) { w.server.remove("/ledger/manifest.json"); }, std::nullopt, "not found",
       CheckFault::NotFound},
      {"created 300 s ahead", [](ChannelWorld& w) { w.now->store(testing::kCreated - 300); },
       feed::IndexTrust::Verified, ""},
      {"created 301 s ahead", [](ChannelWorld& w) { w.now->store(testing::kCreated - 301); }, std::nullopt,
       std::string(feed::feed_error_message(feed::FeedError::FutureDated, "en"))},
      {"expires now", [](ChannelWorld& w) { w.now->store(testing::kExpires); }, std::nullopt,
       std::string(feed::feed_error_message(feed::FeedError::Expired, "en")), CheckFault::Expired},
      {"expires in a second", [](ChannelWorld& w) { w.now->store(testing::kExpires - 1); }, feed::IndexTrust::Verified,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelWorld world;
    // Ledger is published as well because one row removes only ledger's manifest, and quill, the
    // app checked below, must then be left out with it.
    world.publish({testing::quill_build(), testing::ledger_build()});
    // Runs between publishing and refreshing: it removes or replaces files that publish() has just
    // put on the server. Each row has a world of its own, so no change reaches the next row.
    c.change(world);
    auto channel = world.channel();
    testsupport::LogCapture log;
    channel->refresh(world.agent, *model::active_profile());
    std::optional<ChannelSnapshot> snapshot = channel->entry("quill");
    const std::vector<std::string> messages = log.messages(kLogTarget);
    model::ProfileApp quill;
    quill.id = "quill";
    const CheckOutcome outcome = channel_release(*channel, *model::active_profile(), quill);
    if (c.kept) {
      ASSERT_TRUE(snapshot);
      EXPECT_EQ(snapshot->trust, *c.kept);
      EXPECT_TRUE(messages.empty());
      EXPECT_FALSE(channel->refusal("quill"));
    } else {
      EXPECT_FALSE(snapshot);
      ASSERT_EQ(messages.size(), 1U);
      EXPECT_NE(messages[0].find(c.reason), std::string::npos) << messages[0];
      // The app tells the user why, with the fault the card is labelled by.
      const auto* failed = std::get_if<CheckNotAvailable>(&outcome);
      ASSERT_NE(failed, nullptr);
      EXPECT_EQ(failed->fault, c.fault);
      // For these two faults the app's text must hold the same English reason as the log. The
      // other rows check only the fault and that the text comes in two languages.
      if (c.fault == CheckFault::SignatureInvalid || c.fault == CheckFault::Expired) {
        EXPECT_NE(failed->reason.find(c.reason), std::string::npos) << failed->reason;
      }
      EXPECT_NE(failed->reason.find(" / "), std::string::npos) << "in English and Arabic: " << failed->reason;
    }
  }
}

// All four products name one index address. The key splits them: quill and ledger share a
// snapshot, while pad gets its own from the same index because its repository has a different key.
TEST(KesChannelRefresh, ChannelsAreKeyedByIndexAddressAndKey) {
  ChannelWorld world;
  world.publish({testing::quill_build(), testing::ledger_build()});
  // One signature file cannot verify under two different keys, so a signed index would be refused
  // for pad. Allowing an unsigned index lets both channels be kept, and the grouping can be seen.
  world.server.remove("/channel/beta/index.json.sig");
  world.environment["TOLVANE_ALLOW_UNSIGNED"] = "1";
  // quill and ledger share a key; pad comes from a repository with another key.
  world.products.push_back(testing::channel_product("pad", world.index_url(), "other"));
  world.repository_keys["other"] = TestKey::generate(KeyType::Ed25519).public_key_text();
  // A product kept only because it is installed names no channel any more.
  model::RepositoryProduct delisted = testing::channel_product("gone", world.index_url());
  // It has the same address and key as quill, so if it still counted it would also turn up in
  // quill's product_ids below.
  delisted.delisted = true;
  world.products.push_back(delisted);
  auto channel = world.channel();
  channel->refresh(world.agent, *model::active_profile());

  std::optional<ChannelSnapshot> quill = channel->entry("quill");
  std::optional<ChannelSnapshot> pad = channel->entry("pad");
  ASSERT_TRUE(quill);
  ASSERT_TRUE(pad);
  EXPECT_EQ(quill->product_ids, (std::unordered_set<std::string>{"quill", "ledger"}));
  EXPECT_EQ(pad->product_ids, (std::unordered_set<std::string>{"pad"}));
  EXPECT_FALSE(channel->entry("gone"));
  // Product ids are matched by exact letter case.
  EXPECT_FALSE(channel->entry("QUILL"));
}

// A refresh replaces the earlier result even when there is nothing to fetch. If it returned early
// on an empty product list, the snapshot from the first refresh would live on.
TEST(KesChannelRefresh, NoChannelProductsLeaveNoSnapshots) {
  ChannelWorld world;
  world.publish({testing::quill_build()});
  auto channel = world.channel();
  channel->refresh(world.agent, *model::active_profile());
  ASSERT_TRUE(channel->entry("quill"));
  world.products.clear();
  channel->refresh(world.agent, *model::active_profile());
  EXPECT_FALSE(channel->entry("quill"));
  EXPECT_TRUE(world.server.server().requests().size() > 0);
}

// The two languages are fetched and judged separately: one that is missing, too large or not valid
// UTF-8 is replaced by its standard text, while the other keeps its own. Neither failure refuses
// the channel.
TEST(KesChannelRefresh, NotesFallBackPerLanguage) {
  struct Case {
    std::string name;
    std::optional<std::string> en;  // none: 404
    std::optional<std::string> ar;
    std::string notes;
  };
  // One byte over the limit, the smallest text that must be rejected.
  const std::string too_large(kReleaseNotesLimit + 1, 'x');
  // Arabic comes first, both in the JSON and in the arguments of release_notes_json. The bytes FF
  // and FE never occur in UTF-8. In the last row the notes hold a real line break, which the JSON
  // must carry as a backslash and an n.
  const std::vector<Case> cases = {
      {"both", "New.", "جديد.", R"({"ar":"جديد.","en":"New."})"},
      {"english missing", std::nullopt, "جديد.", release_notes_json("جديد.", kNoReleaseNotesEn)},
      {"arabic not UTF-8", "New.", std::string("\xff\xfe"), release_notes_json(kNoReleaseNotesAr, "New.")},
      {"english too large", too_large, "جديد.", release_notes_json("جديد.", kNoReleaseNotesEn)},
      {"quotes escaped", "say \"hi\"\n", "جديد.", R"({"ar":"جديد.","en":"say \"hi\"\n"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelWorld world;
    world.publish({testing::quill_build()});
    if (c.en) world.server.put("/quill/1.4.2/notes.en.md", *c.en);
    if (c.ar) world.server.put("/quill/1.4.2/notes.ar.md", *c.ar);
    auto channel = world.channel();
    channel->refresh(world.agent, *model::active_profile());
    std::optional<ChannelSnapshot> snapshot = channel->entry("quill");
    ASSERT_TRUE(snapshot);
    // at() throws when the build has no notes, so a missing entry also fails the test.
    EXPECT_EQ(snapshot->notes.at("quill/1.4.2/Quill-1.4.2-x64.msi"), c.notes);
  }
}

// A refresh drops the old snapshots before it fetches and puts new ones in place when it is done.
// The test holds the refresh between those two points by keeping back the index answer.
TEST(KesChannelRefresh, ReadersFindNothingWhileARefreshRuns) {
  ChannelWorld world;
  world.publish({testing::quill_build()});
  auto channel = world.channel();
  channel->refresh(world.agent, *model::active_profile());
  ASSERT_TRUE(channel->entry("quill"));

  // The index answer waits until the test has looked at the channel mid-refresh.
  std::promise<void> asked;
  // The handler below is copied into the server, which a plain future would not allow; a shared
  // one can be copied and waited on from the server's thread.
  std::shared_future<void> answered = asked.get_future().share();
  // Fetched before the handler is replaced. Asking afterwards would wait for a promise that only
  // this thread fulfils.
  const std::string index = world.server.get("/channel/beta/index.json");
  world.server.server().on("GET", "/channel/beta/index.json", [answered, index](const testsupport::Request&) {
    answered.wait();
    return testsupport::text_answer(index);
  });
  std::thread refresh([&] { channel->refresh(world.agent, *model::active_profile()); });
  while (channel->entry("quill")) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The loop above ends once the old snapshot is gone, and the refresh cannot finish before the
  // promise is set, so this moment is certain to fall inside it. EXPECT and not ASSERT: returning
  // early would destroy a joinable thread, which ends the whole process.
  EXPECT_EQ(error_text(check_channel_build(*channel, model::Asset{}, ".")), std::string(kDownloadChannelUnavailable));
  // Must come before the join, which would otherwise wait for a refresh that is itself waiting for
  // this answer.
  asked.set_value();
  refresh.join();
  EXPECT_TRUE(channel->entry("quill"));
}

using ChannelRefreshProfile = ProfileStateTest;

// The notes go to the apps of the profile the refresh was handed, even when another thread installs
// a catalog without them while the channel is being fetched.
TEST_F(ChannelRefreshProfile, NotesStayWithTheRefreshedProfileWhenACatalogIsInstalledMeanwhile) {
  ChannelWorld world;
  world.publish({testing::quill_build(), testing::ledger_build()});
  world.publish_notes();
  // Has to be cleared before channel() is called below; with the fixed list the profile would not
  // decide who gets notes.
  world.fixed_app_ids = false;
  ASSERT_TRUE(model::install_repository_catalog(world.products).ok());
  // Holding this snapshot keeps the profile with quill alive and unchanged after another catalog
  // becomes the active one.
  const model::ProfileSnapshot refreshed = model::active_profile();
  ASSERT_NE(model::find_profile_app(*refreshed, "quill"), nullptr);

  // The signature is fetched after the index and before any notes: the server's thread installs a
  // catalog without quill as it answers.
  const std::string signature = world.server.get("/channel/beta/index.json.sig");
  const model::RepositoryProduct ledger_only = testing::channel_product("ledger", world.index_url());
  world.server.server().on("GET", "/channel/beta/index.json.sig",
                           [signature, ledger_only](const testsupport::Request&) {
                             // EXPECT because ASSERT returns without a value, which a handler that
                             // must return an answer cannot do.
                             EXPECT_TRUE(model::install_repository_catalog({ledger_only}).ok());
                             return testsupport::text_answer(signature, 200, "application/octet-stream");
                           });
  auto channel = world.channel();
  channel->refresh(world.agent, *refreshed);

  // Proves that the swap took place. Without it the notes below would also be right if the catalog
  // had never changed.
  ASSERT_EQ(model::find_profile_app(*model::active_profile(), "quill"), nullptr) << "the catalog changed mid-refresh";
  std::optional<ChannelSnapshot> snapshot = channel->entry("quill");
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->notes, (std::map<std::string, std::string>{
                                 {"quill/1.4.2/Quill-1.4.2-x64.msi", R"({"ar":"فرش أسرع.","en":"Faster brushes."})"}}));
}

}  // namespace
}  // namespace tolvane::native
