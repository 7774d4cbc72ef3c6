// The per-app channel answers and the download gate, on snapshots made in place.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

#include "channel_test_fixture.h"
#include "feed/pendry_catalog.h"
#include "model/version.h"
#include "native/kes_channel/channel_builds.h"
#include "native/kes_channel/download_authorization.h"
#include "testsupport/channel_snapshots.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

using testing::kNow;

constexpr std::string_view kBase = "https://download.example";

// Builds an index entry whose size and installer digest both come from `bytes`, so a file with the
// same bytes passes the download gate. The default "payload" gives a size of 7.
feed::IndexEntry entry(std::string product, feed::Platform platform, std::string url, std::string bytes = "payload") {
  feed::IndexEntry e;
  e.product = std::move(product);
  e.platform = platform;
  e.upstream_version = "2.0.0";
  e.revision = 1;
  e.machine_version = "2.0.1";
  e.url = std::move(url);
  e.artifact_sha256 = feed::sha256_hex(bytes);
  e.size = bytes.size();
  // This digest belongs to the manifest and is separate from artifact_sha256, which covers the
  // installer and is the one that reaches the release's asset.
  e.sha256 = feed::sha256_hex("manifest");
  e.manifest_url = "m.json";
  return e;
}

// Makes a snapshot that is valid at kNow. The ids are passed apart from the entries, so a caller
// has to name each product in both places.
ChannelSnapshot snapshot_of(std::vector<feed::IndexEntry> entries, std::unordered_set<std::string> ids) {
  ChannelSnapshot s;
  s.entries = std::move(entries);
  s.created = testing::kCreated;
  s.expires = testing::kExpires;
  s.trust = feed::IndexTrust::Verified;
  s.base = std::string(kBase);
  // The Ostrel test names this same address in its product's channel source, so the two have to
  // stay equal.
  s.index_url = testsupport::concat({kBase, "/channel/beta/index.json"});
  s.signature_url = s.index_url + ".sig";
  s.product_ids = std::move(ids);
  return s;
}

// A channel with the seams these tests turn.
struct Gate {
  // What channel_builds measures a build against. The gate before a download uses install_volume
  // instead, so a test that expects equal findings from both has to change both profiles.
  feed::Profile machine = testing::windows_machine();
  feed::Profile install_volume = testing::windows_machine();
  // The folders handed to probe_requirements, in call order.
  std::vector<std::filesystem::path> probed;
  // Product id to refusal text; an id that is not in the map is not blocked.
  std::map<std::string, std::string> blocks;
  std::optional<model::RepositoryProduct> ostrel_product;
  std::int64_t now = kNow;
  // Ostrel's channel reads the same clock as the rest of the Gate, so moving `now` ages both. Its
  // lambda captures `this`, as do those in the constructor, so a Gate has to stay where it was
  // built.
  OstrelChannelState ostrel{OstrelSources{[] { return testing::windows_machine(); }, [this] { return now; },
                                          [] { return std::optional<model::InstalledApp>(); },
                                          [](std::string_view) { return std::optional<model::RepositoryProduct>(); },
                                          "https://pendry.example", "", ""}};
  // Declared after ostrel because it holds a pointer to it: members are destroyed in reverse
  // order, so the channel goes first.
  std::unique_ptr<KesChannel> channel;

  Gate() {
    ChannelSources sources;
    // The map is read at each call, so a test can block a product after the channel has been
    // built.
    sources.block_reason = [this](std::string_view id) -> Result<void> {
      const auto found = blocks.find(std::string(id));
      if (found == blocks.end()) return {};
      return make_error(found->second);
    };
    // Knows at most the one product a test has set; other ids are answered as unknown.
    sources.find_product = [this](std::string_view id) -> std::optional<model::RepositoryProduct> {
      if (ostrel_product && ostrel_product->id == id) return ostrel_product;
      return std::nullopt;
    };
    sources.now = [this] { return now; };
    sources.probe_machine = [this] { return machine; };
    sources.probe_requirements = [this](const std::filesystem::path& folder) {
      probed.push_back(folder);
      return install_volume;
    };
    sources.ostrel = &ostrel;
    channel = std::make_unique<KesChannel>(std::move(sources));
  }

  // Replaces what was served before, so a test can call it again on the same Gate to change the
  // index.
  void serve(std::vector<ChannelSnapshot> snapshots) {
    testsupport::replace_channel_snapshots(*channel, std::move(snapshots));
  }
};

// The name "App {id}" shows up in the release name, for example "App quill 2.0.0 r1".
model::ProfileApp app_row(std::string id) {
  model::ProfileApp app;
  app.id = id;
  app.name = "App ";
  app.name += id;
  return app;
}

// Returns the release or records a failure. A fatal assertion cannot be used in a function that
// returns a value, so after a failure the caller goes on with an empty release.
model::Release found_release(Gate& gate, const model::ProfileApp& app) {
  CheckOutcome outcome = channel_release(*gate.channel, *model::active_profile(), app);
  if (auto* found = std::get_if<CheckFound>(&outcome)) return found->release;
  ADD_FAILURE() << "no release for " << app.id;
  return {};
}

// Writes findings in the form the gate uses for its error text: "{en} / {ar}" per finding, with a
// newline between findings and none at the end.
std::string joined(const std::vector<std::pair<std::string, std::string>>& lines) {
  std::string text;
  for (const auto& [en, ar] : lines) {
    if (!text.empty()) text += '\n';
    text += en + " / " + ar;
  }
  return text;
}

// A build this machine cannot run still has a release and its findings, but it cannot be resolved
// for installing and the gate refuses its download.
TEST(ChannelBuilds, BlockedBuildIsReportedButNeverResolved) {
  Gate gate;
  feed::IndexEntry blocked = entry("quill", feed::Platform::WindowsX64, "quill/Quill.msi");
  feed::Requirements needs;
  needs.ram_mb = 100'000;            // far above the machine's memory: blocking
  needs.cpu_features = {"avx512f"};  // missing: blocking
  needs.gpu = feed::GpuRequirement::Recommended;
  blocked.requirements = needs;
  // Both profiles lose their adapters. With only one changed, the gate's text and the channel's
  // notices would differ by the graphics line.
  gate.machine.gpus.clear();  // the recommendation becomes a warning
  gate.install_volume.gpus.clear();
  gate.serve({snapshot_of({blocked}, {"quill"})});

  const model::Release release = found_release(gate, app_row("quill"));
  ChannelBuildNotices notices = channel_builds(*gate.channel, "quill");
  EXPECT_TRUE(notices.blocked);
  ASSERT_EQ(notices.lines.size(), 3U);  // memory, feature, then the warning
  EXPECT_FALSE(resolve_channel_build(*gate.channel, "quill", release));

  // The gate gives the same findings, one "{en} / {ar}" line each.
  testsupport::TempDir dir;
  EXPECT_EQ(error_text(check_channel_build(*gate.channel, release.assets.at(0), dir.path())), joined(notices.lines));
  // One probe, of the folder given to the gate: channel_builds above did not look at an install
  // folder.
  EXPECT_EQ(gate.probed, std::vector<std::filesystem::path>{dir.path()});
}

TEST(ChannelBuilds, WarningsAreListedAndDoNotStopTheInstall) {
  Gate gate;
  feed::IndexEntry warned = entry("quill", feed::Platform::WindowsX64, "quill/Quill.msi");
  feed::Requirements needs;
  // Three quarters of 20'000 is 15'000, so 16'384 falls short of the wish but stays in the warning
  // range.
  needs.ram_mb = 20'000;  // the machine has 16384: at least three quarters, so a warning
  needs.gpu = feed::GpuRequirement::Recommended;
  warned.requirements = needs;
  gate.machine.gpus.clear();
  gate.install_volume.gpus.clear();
  gate.serve({snapshot_of({warned}, {"quill"})});

  ChannelBuildNotices notices = channel_builds(*gate.channel, "quill");
  EXPECT_FALSE(notices.blocked);
  EXPECT_EQ(notices.lines.size(), 2U);
  const model::Release release = found_release(gate, app_row("quill"));
  // Resolving yields the asset to download, and the gate then accepts that same asset in spite of
  // the two warnings.
  std::optional<InstallBuild> build = resolve_channel_build(*gate.channel, "quill", release);
  ASSERT_TRUE(build);
  EXPECT_EQ(error_text(check_channel_build(*gate.channel, build->asset, ".")), std::nullopt);

  // Without findings: no lines at all.
  gate.serve({snapshot_of({entry("quill", feed::Platform::WindowsX64, "quill/Quill.msi")}, {"quill"})});
  EXPECT_EQ(channel_builds(*gate.channel, "quill"), ChannelBuildNotices{});
}

// The name joins the app's name, the upstream version and the revision, while the tag is the
// machine version: 2.0.0 with revision 1 is shown as "2.0.0 r1" and tagged 2.0.1.
TEST(ChannelBuilds, ReleaseOfTheChosenBuild) {
  Gate gate;
  feed::IndexEntry bare = entry("quill", feed::Platform::WindowsX64, "Quill.msi");
  bare.published = std::nullopt;
  gate.serve({snapshot_of({bare}, {"quill"})});
  const model::Release release = found_release(gate, app_row("quill"));
  EXPECT_EQ(release.name, "App quill 2.0.0 r1");
  EXPECT_EQ(release.tag, "2.0.1");
  EXPECT_EQ(release.notes, "");  // nothing stored for this build
  EXPECT_EQ(release.published_at, std::nullopt);
  ASSERT_EQ(release.assets.size(), 1U);
  EXPECT_EQ(release.assets[0].name, "Quill.msi");  // a url without "/" is the whole name
  EXPECT_EQ(release.assets[0].url, "https://download.example/Quill.msi");
  EXPECT_EQ(release.assets[0].sha256, feed::sha256_hex("payload"));
}

// An app that no snapshot lists is "not available", with the hint to refresh, while an app listed
// for other systems alone is "coming soon". In each case there are no notices and nothing to
// install.
TEST(ChannelBuilds, AnswersWithoutAUsableBuild) {
  struct Case {
    std::string name;
    std::vector<ChannelSnapshot> snapshots;
    CheckOutcome release;
  };
  // The build suits the machine, so the base's scheme alone keeps the address from being formed.
  ChannelSnapshot bad_base = snapshot_of({entry("quill", feed::Platform::WindowsX64, "q.msi")}, {"quill"});
  bad_base.base = "ftp://download.example";
  const std::vector<Case> cases = {
      {"no snapshot", {}, CheckNotAvailable{std::string(kRefreshDownloadIndex)}},
      {"snapshot of other apps",
       {snapshot_of({entry("pad", feed::Platform::WindowsX64, "p.msi")}, {"pad"})},
       CheckNotAvailable{std::string(kRefreshDownloadIndex)}},
      {"builds for other systems only",
       {snapshot_of({entry("quill", feed::Platform::MacosArm64, "q.dmg"),
                     entry("quill", feed::Platform::LinuxX64, "q.AppImage")},
                    {"quill"})},
       CheckComingSoon{}},
      {"address that cannot be formed",
       {bad_base},
       CheckNotAvailable{feed::bilingual_text(feed::FeedError::InvalidUrl)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gate gate;
    gate.serve(c.snapshots);
    EXPECT_EQ(channel_release(*gate.channel, *model::active_profile(), app_row("quill")), c.release);
    EXPECT_EQ(channel_builds(*gate.channel, "quill"), ChannelBuildNotices{});
    EXPECT_FALSE(resolve_channel_build(*gate.channel, "quill", model::Release{}));
  }
}

// A release may have been shown some time before the user installs it, so it is compared with the
// current index again. A difference in name, size, address or digest is enough to refuse it.
TEST(ChannelBuilds, ReleaseMustStillListTheCurrentFile) {
  Gate gate;
  gate.serve({snapshot_of({entry("quill", feed::Platform::WindowsX64, "quill/Quill.msi")}, {"quill"})});
  const model::Release release = found_release(gate, app_row("quill"));
  // The unchanged release resolves, so each refusal below comes from the one change made there.
  ASSERT_TRUE(resolve_channel_build(*gate.channel, "quill", release));
  const std::vector<std::pair<std::string, std::function<void(model::Asset&)>>> changes = {
      {"name", [](model::Asset& a) { a.name += "x"; }},
      {"size", [](model::Asset& a) { a.size += 1; }},
      {"url", [](model::Asset& a) { a.url += "x"; }},
      {"digest", [](model::Asset& a) { a.sha256 = feed::sha256_hex("other"); }},
      {"no digest", [](model::Asset& a) { a.sha256.reset(); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    // Each change works on its own copy, so the changes do not add up.
    model::Release changed = release;
    change(changed.assets[0]);
    EXPECT_FALSE(resolve_channel_build(*gate.channel, "quill", changed));
  }
  // The release still matches the index here; the repository's block by itself is enough to refuse
  // it.
  gate.blocks["quill"] = "Repository disabled";
  EXPECT_FALSE(resolve_channel_build(*gate.channel, "quill", release));
}

// Ostrel is present both in the index, as 2.0.1, and in its own channel, as 2.1.0. The kind of
// source its catalog product names decides which of the two answers.
TEST(ChannelBuilds, OstrelFromThePendryCatalogIsAnsweredByItsOwnChannel) {
  Gate gate;
  feed::OstrelChannel pendry;
  pendry.version = "2.1.0";
  pendry.created = testing::kCreated;
  pendry.expires = testing::kExpires;
  pendry.trust = feed::IndexTrust::Verified;
  testsupport::store_ostrel_channel(gate.ostrel, pendry);
  gate.serve({snapshot_of({entry("ostrel", feed::Platform::WindowsX64, "ostrel/o.msi")}, {"ostrel"})});

  // With a channel source Ostrel is an app like any other.
  model::RepositoryProduct product =
      testing::channel_product("ostrel", "https://download.example/channel/beta/index.json");
  gate.ostrel_product = product;
  // The tag 2.0.1 shows that the answer came from the index and not from the stored Ostrel
  // channel.
  EXPECT_EQ(found_release(gate, app_row("ostrel")).tag, "2.0.1");

  product.source.value =
      model::ProductSource::PendryCatalog{"https://pendry.example/i.json", "https://pendry.example/c.json"};
  // Changing the product is enough to switch over; neither the snapshot nor the Ostrel channel is
  // stored again.
  gate.ostrel_product = product;
  const model::Release release = found_release(gate, app_row("ostrel"));
  EXPECT_EQ(release.name, "Ostrel 2.1.0");
  EXPECT_TRUE(release.assets.empty());  // the catalog offers no installer
  EXPECT_EQ(channel_builds(*gate.channel, "ostrel"), ChannelBuildNotices{});

  // The end of validity is exclusive: at exactly kExpires the channel has already expired.
  gate.now = testing::kExpires;
  EXPECT_EQ(channel_release(*gate.channel, *model::active_profile(), app_row("ostrel")),
            CheckOutcome(CheckNotAvailable{feed::bilingual_text(feed::FeedError::Expired)}));
  // An expired Ostrel channel is reported as one blocking finding, with the text split by
  // language; the release outcome above carries both in a single string.
  ChannelBuildNotices expired = channel_builds(*gate.channel, "ostrel");
  EXPECT_TRUE(expired.blocked);
  EXPECT_EQ(expired.lines, (std::vector<std::pair<std::string, std::string>>{
                               {std::string(feed::feed_error_message(feed::FeedError::Expired, "en")),
                                std::string(feed::feed_error_message(feed::FeedError::Expired, "ar"))}}));
}

// Binary mode keeps the bytes as given, which the size and digest checks depend on. The unnamed
// stream closes at the end of its statement, so the file is complete when the path is returned.
std::filesystem::path write_file(const testsupport::TempDir& dir, std::string_view name, std::string_view bytes) {
  const std::filesystem::path path = dir / std::string(name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Every refusal text of the gate, before and after the download.
TEST(DownloadAuthorization, RefusalTexts) {
  const feed::IndexEntry quill = entry("quill", feed::Platform::WindowsX64, "quill/Quill.msi");
  const model::Asset asset = *channel_asset(kBase, quill);
  feed::IndexEntry exe = entry("quill", feed::Platform::WindowsX64, "quill/Quill.exe");
  feed::IndexEntry linux_only = entry("quill", feed::Platform::LinuxX64, "quill/quill.deb");
  struct Case {
    std::string name;
    std::function<void(Gate&)> setup;
    model::Asset build;
    // An empty string stands for "refused with finding lines", where the loop checks the form and
    // not the wording.
    std::optional<std::string> before;  // check_channel_build
    std::optional<std::string> after;   // authorize_download of the right file
  };
  auto serve = [](std::vector<feed::IndexEntry> entries, std::int64_t created = testing::kCreated,
                  std::int64_t expires = testing::kExpires) {
    // Captures by value, because the returned setup runs long after serve's parameters are gone.
    return [=](Gate& gate) {
      ChannelSnapshot s = snapshot_of(entries, {"quill"});
      s.created = created;
      s.expires = expires;
      gate.serve({s});
    };
  };
  model::Asset without_digest = asset;
  without_digest.sha256.reset();
  model::Asset other_url = asset;
  other_url.url = "https://elsewhere.example/quill/Quill.msi";
  const std::string unavailable(kDownloadChannelUnavailable);
  // A creation time may lie up to 300 seconds ahead of the clock, so 300 passes and 301 is
  // refused. Expiry has no such margin: a snapshot that expires at kNow is already refused.
  const std::vector<Case> cases = {
      {"authorized", serve({quill}), asset, std::nullopt, std::nullopt},
      {"no snapshot", [](Gate&) {}, asset, unavailable, unavailable},
      {"descriptor without digest", serve({quill}), without_digest, unavailable, unavailable},
      {"another address", serve({quill}), other_url, unavailable, unavailable},
      {"expires now", serve({quill}, testing::kCreated, kNow), asset, feed::bilingual_text(feed::FeedError::Expired),
       feed::bilingual_text(feed::FeedError::Expired)},
      {"created 300 s ahead", serve({quill}, kNow + 300), asset, std::nullopt, std::nullopt},
      {"created 301 s ahead", serve({quill}, kNow + 301), asset, feed::bilingual_text(feed::FeedError::FutureDated),
       feed::bilingual_text(feed::FeedError::FutureDated)},
      {"repository blocks it",
       [&](Gate& gate) {
         serve({quill})(gate);
         gate.blocks["quill"] = "Repository disabled";
       },
       asset, "Repository disabled", "Repository disabled"},
      // The file itself is the listed one: only the check before the download refuses these.
      {"unknown installer kind", serve({exe}), *channel_asset(kBase, exe), std::string(kUnsupportedInstaller),
       std::nullopt},
      {"build for another system", serve({linux_only}), *channel_asset(kBase, linux_only),
       std::string(kNoCompatibleBuild), std::nullopt},
      {"install volume too small",
       [&](Gate& gate) {
         serve({quill})(gate);
         // Only the install folder's profile changes, so the refusal comes from probing that
         // folder. Free space is not looked at again once the file is there.
         gate.install_volume.disk_free_mb = 0;
       },
       asset, "", std::nullopt},
  };
  testsupport::TempDir dir;
  // One file serves all cases because each entry uses the default bytes. The .exe and .deb builds
  // accept it too, so authorization goes by content and not by the name on disk.
  const std::filesystem::path right = write_file(dir, "Quill.msi", "payload");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gate gate;
    c.setup(gate);
    std::optional<std::string> before = error_text(check_channel_build(*gate.channel, c.build, dir.path()));
    if (c.before && c.before->empty()) {
      // A blocked build: one line per finding, here the disk shortfall.
      ASSERT_TRUE(before);
      // No newline means a single finding; the separator shows that it carries both languages.
      EXPECT_EQ(before->find('\n'), std::string::npos);
      EXPECT_NE(before->find(" / "), std::string::npos);
    } else {
      EXPECT_EQ(before, c.before);
    }
    EXPECT_EQ(error_text(authorize_download(*gate.channel, c.build, right)), c.after);
  }
}

// "paylOad" has the right 7 bytes of length and fails on the digest. "payload!" has 8 and differs
// in both, but is reported as a size mismatch, so the size decides first. A file that cannot be
// opened has its own error.
TEST(DownloadAuthorization, DownloadedFileMustBeTheAuthorizedOne) {
  Gate gate;
  const feed::IndexEntry quill = entry("quill", feed::Platform::WindowsX64, "quill/Quill.msi", "payload");
  gate.serve({snapshot_of({quill}, {"quill"})});
  const model::Asset asset = *channel_asset(kBase, quill);
  testsupport::TempDir dir;
  EXPECT_EQ(error_text(authorize_download(*gate.channel, asset, write_file(dir, "a", "payload"))), std::nullopt);
  EXPECT_EQ(error_text(authorize_download(*gate.channel, asset, write_file(dir, "b", "paylOad"))),
            feed::bilingual_text(feed::FeedError::IntegrityFailed));
  EXPECT_EQ(error_text(authorize_download(*gate.channel, asset, write_file(dir, "c", "payload!"))),
            feed::bilingual_text(feed::FeedError::SizeMismatch));
  EXPECT_EQ(error_text(authorize_download(*gate.channel, asset, dir / "missing")),
            feed::bilingual_text(feed::FeedError::VerificationUnreadable));
}

TEST(DownloadAuthorization, OstrelInstallerGoesToItsOwnChecks) {
  Gate gate;
  feed::OstrelChannel pendry;
  pendry.version = "2.1.0";
  pendry.created = testing::kCreated;
  pendry.expires = testing::kExpires;
  // The 7 is the length of "ostrel!", whose digest follows it; the two have to change together.
  pendry.installer = feed::OstrelInstaller{"ostrel",
                                           "windows-x86_64",
                                           "2.1.0",
                                           "exe",
                                           "https://pendry.example/ostrel-2.1.0.exe",
                                           7,
                                           feed::sha256_hex("ostrel!"),
                                           std::nullopt};
  testsupport::store_ostrel_channel(gate.ostrel, pendry);
  const model::Asset installer = *installer_file_name(pendry);

  // Without the checks argument Ostrel's installer is refused at both stages, and with Ostrel's
  // own text instead of the general "unavailable" one.
  EXPECT_EQ(error_text(check_channel_build(*gate.channel, installer, ".")), std::string(kOstrelDownloadNotAuthorized));
  EXPECT_EQ(error_text(authorize_download(*gate.channel, installer, "x")), std::string(kOstrelDownloadNotAuthorized));

  std::vector<std::string> calls;
  // With checks given, the gate hands over the decision: resolve_download answers before the
  // download with the folder, verify_installer after it with the file. No index snapshot is served
  // in this test, so an accepted result can come from these checks alone.
  OstrelInstallerChecks checks;
  checks.resolve_download = [&](const model::Asset& a, const std::filesystem::path& folder) -> Result<void> {
    calls.push_back(testsupport::concat({"resolve ", a.name, " ", folder.string()}));
    return {};
  };
  checks.verify_installer = [&](const model::Asset& a, const std::filesystem::path& file) -> Result<void> {
    calls.push_back(testsupport::concat({"verify ", a.name, " ", file.string()}));
    // The error has to reach the caller unchanged.
    return make_error("Ostrel installer size mismatch");
  };
  EXPECT_EQ(error_text(check_channel_build(*gate.channel, installer, "dir", checks)), std::nullopt);
  EXPECT_EQ(error_text(authorize_download(*gate.channel, installer, "file", checks)), "Ostrel installer size mismatch");
  EXPECT_EQ(calls, (std::vector<std::string>{"resolve ostrel-2.1.0.exe dir", "verify ostrel-2.1.0.exe file"}));
}

// No findings give no lines. Otherwise the order is kept, and the finding's id ("a", "b") does not
// appear in the text.
TEST(DownloadAuthorization, FindingLinesJoinBothLanguages) {
  EXPECT_EQ(finding_lines({}), std::vector<std::string>{});
  EXPECT_EQ(
      finding_lines({feed::requirement_finding("a", "One", "واحد"), feed::requirement_finding("b", "Two", "اثنان")}),
      (std::vector<std::string>{"One / واحد", "Two / اثنان"}));
}

}  // namespace
}  // namespace tolvane::native
