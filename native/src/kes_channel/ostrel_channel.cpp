/*
 * Keeps one Ostrel channel in memory and builds status, release and asset answers from it. A
 * refresh empties the slot, downloads the index, its signature and the catalog, has them parsed
 * for this platform, and stores the result. Readers take a copy through snapshot and work on that,
 * so the mutex is not held during downloads, registry reads or version checks. Status, release and
 * release_state test trust and the time window again against the current clock, so a channel that
 * was good when stored can fail later. Clock, system profile, detection and signing key come from
 * replaceable sources.
 */
#include "native/kes_channel/ostrel_channel.h"

#include <mutex>
#include <system_error>
#include <utility>

#include "base/ascii.h"
#include "base/utf8.h"
#include "feed/channel_index.h"
#include "feed/deployment_signing.h"
#include "feed/feed_address.h"
#include "feed/feed_error.h"
#include "feed/pendry_catalog.h"
#include "kes_channel/kes_channel_testing.h"
#include "model/brand_profile.h"
#include "model/deployment_addresses.h"
#include "model/json.h"
#include "model/version.h"
#include "native/http/http.h"
#include "native/kes_channel/kes_channel.h"
#include "native/runtime/clock.h"
#include "platform/path_text.h"
#include "platform/registry.h"

namespace tolvane::native {
namespace {

constexpr std::string_view kUninstallPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr std::string_view kOstrelExecutable = "ostrel-app.exe";

// Compares against ASCII ranges, so the locale has no influence. Slashes, colons, spaces, percent
// signs and question marks are refused, which means a URL ending in "setup.exe?v=2" yields no
// usable name.
bool is_file_name_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

// A regular file itself, not a folder, link or junction.
bool is_plain_file(const std::filesystem::path& path) {
  // With the error_code overload, a missing path or a failed lookup gives false instead of an
  // exception.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
  return !ec && std::filesystem::is_regular_file(status);
}

// Gives each unset source its default, so the other methods can call them without testing for
// empty functions. A source the caller did set is kept, which is how a fixed clock or a fake
// detection gets in.
OstrelSources filled(OstrelSources sources) {
  if (!sources.profile) sources.profile = [] { return cached_system_profile(); };
  if (!sources.now) sources.now = [] { return static_cast<std::int64_t>(unix_now()); };
  if (!sources.detect) sources.detect = [] { return detect_ostrel(); };
  if (!sources.find_product)
    sources.find_product = [](std::string_view id) { return model::find_repository_product(id); };
  if (sources.fallback_page.empty()) sources.fallback_page = std::string(model::kPendrySiteUrl);
  // The key text and its id are replaced as a pair. An id given without a key text is overwritten
  // too, so an id never ends up beside a key from another source.
  if (sources.key_text.empty()) {
    sources.key_text = std::string(feed::kBuiltinCatalogKeyText);
    sources.key_id = std::string(feed::kBuiltinCatalogKeyId);
  }
  return sources;
}

// The body of a 200 answer; `missing` for a 404; the request's own error text otherwise.
Result<std::string> fetch_document(const HttpAgent& agent, std::string_view url, std::uint64_t limit,
                                   std::string_view missing) {
  Result<std::optional<std::string>> answer = get_bounded(agent, url, limit);
  if (!answer) return make_error(answer.error());
  if (!answer->has_value()) return make_error(std::string(missing));
  return std::move(**answer);
}

}  // namespace

// Judges by the native architecture in the profile. Other combinations give nullopt, which refresh
// treats as "no channel here" and not as an error.
std::optional<std::string_view> ostrel_platform_key(const feed::Profile& profile) {
  using feed::OsFamily;
  using model::Arch;
  if (profile.os == OsFamily::Windows && profile.native_arch == Arch::X64) return "windows-x64";
  if (profile.os == OsFamily::Windows && profile.native_arch == Arch::Arm64) return "windows-arm64";
  if (profile.os == OsFamily::Macos && profile.native_arch == Arch::X64) return "macos-x64";
  if (profile.os == OsFamily::Macos && profile.native_arch == Arch::Arm64) return "macos-arm64";
  return std::nullopt;
}

// Trust is tested first, so a channel that is both untrusted and out of date reports the trust
// failure. An empty result means it passed both tests at the given time, in Unix seconds with the
// default clock.
std::optional<feed::FeedError> ostrel_channel_failure(const feed::OstrelChannel& channel, std::int64_t now) {
  if (auto untrusted = feed::trust_error(channel.trust)) return untrusted;
  return feed::check_document_window(channel.created, channel.expires, now);
}

// Turns the channel's installer into an asset named after the last part of its URL:
// "files/ostrel-2.1.0.exe" gives "ostrel-2.1.0.exe". No installer, a URL ending in a slash, or a
// name with a byte outside the permitted set gives nullopt, and callers then have no asset to
// offer.
std::optional<model::Asset> installer_file_name(const feed::OstrelChannel& channel) {
  if (!channel.installer) return std::nullopt;
  const feed::OstrelInstaller& installer = *channel.installer;
  const std::size_t slash = installer.url.rfind('/');
  const std::string name = slash == std::string::npos ? installer.url : installer.url.substr(slash + 1);
  if (name.empty()) return std::nullopt;
  for (char c : name) {
    if (!is_file_name_byte(c)) return std::nullopt;
  }
  model::Asset asset;
  asset.name = name;
  asset.size = installer.size;
  asset.url = installer.url;
  // verify_downloaded_file compares with lower-case hex text, so a digest left in upper case would
  // never match there.
  asset.sha256 = lower_ascii_letters(installer.sha256);
  return asset;
}

// Packs both languages and the installer version into one JSON object. The "installer_version" key
// is written even without an installer, as null, so its presence can be relied on. If the writer
// fails, the notes are an empty string.
std::string ostrel_release_notes(const std::optional<std::string>& installer_version) {
  model::JsonWriter writer;
  writer.begin_object();
  writer.key("ar");
  writer.string(kOstrelNotesAr);
  writer.key("en");
  writer.string(kOstrelNotesEn);
  writer.key("installer_version");
  if (installer_version) {
    writer.string(*installer_version);
  } else {
    writer.null();
  }
  writer.end_object();
  Result<std::string> text = std::move(writer).finish();
  // The version text comes from a JSON document, so it is valid UTF-8.
  return text ? std::move(*text) : std::string();
}

// Returns the first uninstall entry that passes every test, going through the places in order and
// trying both subkeys in each. An entry that fails one test is skipped and the search goes on, so
// a broken per-user entry does not hide a good machine-wide one.
std::optional<model::InstalledApp> detect_ostrel(const platform::Registry& registry) {
  using platform::Hive;
  using platform::RegistryView;
  struct Place {
    Hive hive;
    RegistryView view;
  };
  // Per-user installs first, unlike the general program search.
  constexpr Place places[] = {{Hive::CurrentUser, RegistryView::Default},
                              {Hive::LocalMachine, RegistryView::Bits64},
                              {Hive::LocalMachine, RegistryView::Bits32}};
  constexpr std::string_view subkeys[] = {"Pendry Ostrel", "com.kesmark.ostrel"};
  for (const Place& place : places) {
    // If the parent key cannot be opened in this hive and view, neither subkey is tried there.
    if (!registry.open_key(place.hive, kUninstallPath, place.view)) continue;
    for (std::string_view subkey : subkeys) {
      std::string path(kUninstallPath);
      path += '\\';
      path += subkey;
      auto key = registry.open_key(place.hive, path, place.view);
      if (!key) continue;
      Result<std::string> name = (*key)->read_text("DisplayName");
      Result<std::string> publisher = (*key)->read_text("Publisher");
      // A value that cannot be read counts the same as a wrong one: the entry is not taken for
      // Ostrel.
      if (!name || (*name != "Pendry Ostrel" && *name != "Ostrel")) continue;
      if (!publisher || *publisher != "Kesmark") continue;
      Result<std::string> folder = (*key)->read_text("InstallLocation");
      if (!folder || folder->empty()) continue;
      std::filesystem::path executable = platform::utf8_path(*folder) / std::string(kOstrelExecutable);
      // An uninstall entry can outlive its program, so the executable must really be in the
      // folder.
      if (!is_plain_file(executable)) continue;
      model::InstalledApp found;
      found.location = platform::path_text(executable);
      found.package = std::string(kOstrelPackage);
      found.origin = model::InstallOrigin::WindowsInstaller;
      // The version is optional. Without a readable one the program still counts as installed, and
      // release_state then offers no update for it.
      if (Result<std::string> version = (*key)->read_text("DisplayVersion"))
        found.version = model::parse_version(*version);
      return found;
    }
  }
  return std::nullopt;
}

// Without a registry the answer is "not installed", which makes release_state skip its version
// comparison.
std::optional<model::InstalledApp> detect_ostrel() {
  std::unique_ptr<platform::Registry> registry = platform::open_system_registry();
  if (!registry) return std::nullopt;
  return detect_ostrel(*registry);
}

// Both URLs are validated before the first request goes out. The three downloads then run in
// order, each with its own size limit, and the first failure ends the call. A successful result
// can still hold an empty optional, which refresh stores as an empty slot.
Result<std::optional<feed::OstrelChannel>> fetch_ostrel_catalog(const HttpAgent& agent, std::string_view index_url,
                                                                std::string_view catalog_url,
                                                                std::string_view platform_key, std::int64_t now,
                                                                std::string_view key_id, std::string_view key_text) {
  if (!feed::validate_repository_url(index_url, false) || !feed::validate_repository_url(catalog_url, false)) {
    return make_error("Invalid Ostrel source URL");
  }
  Result<std::string> index = fetch_document(agent, index_url, kOstrelIndexLimit, "Ostrel index unavailable");
  if (!index) return make_error(index.error());

  // The signature's address is the index address with a suffix: "index.json" leads to
  // "index.json.sig".
  std::string signature_url(index_url);
  signature_url += ".sig";
  Result<std::optional<std::string>> signature = get_bounded(agent, signature_url, kOstrelSignatureLimit);
  if (!signature) return make_error(signature.error());  // a 404 is no error: there is no signature

  Result<std::string> catalog = fetch_document(agent, catalog_url, kOstrelCatalogLimit, "Ostrel catalog unavailable");
  if (!catalog) return make_error(catalog.error());

  // Unsigned Pendry indexes are never accepted, whatever the test switch says.
  Result<std::optional<feed::OstrelChannel>, feed::FeedError> parsed = feed::parse_catalog_index_with_key(
      *index, *signature ? std::optional<std::string_view>(**signature) : std::nullopt, *catalog, platform_key, false,
      now, key_id, key_text);
  // Parser failures become one text in both languages, while the download errors above are passed
  // on as they came.
  if (!parsed) return make_error(feed::bilingual_text(parsed.error()));
  return std::move(*parsed);
}

Result<std::optional<feed::OstrelChannel>> fetch_ostrel_catalog(const HttpAgent& agent, std::string_view index_url,
                                                                std::string_view catalog_url,
                                                                std::string_view platform_key, std::int64_t now) {
  return fetch_ostrel_catalog(agent, index_url, catalog_url, platform_key, now, feed::kBuiltinCatalogKeyId,
                              feed::kBuiltinCatalogKeyText);
}

// The mutex guards the slot only. The sources are set by the constructor and not changed by any
// method here, so they are read without it.
struct OstrelChannelState::State {
  explicit State(OstrelSources given) : sources(filled(std::move(given))) {}

  OstrelSources sources;
  mutable std::mutex mutex;  // held only to empty, store or copy the slot
  std::optional<feed::OstrelChannel> slot;
};

OstrelChannelState::OstrelChannelState(OstrelSources sources) : state_(std::make_unique<State>(std::move(sources))) {}
// Defined here because the unique_ptr needs the complete State type to delete it.
OstrelChannelState::~OstrelChannelState() = default;

const OstrelSources& OstrelChannelState::sources() const { return state_->sources; }

// Success does not promise a channel: an unsupported platform also returns without error and
// leaves the slot empty.
Result<void> OstrelChannelState::refresh(const HttpAgent& agent, std::string_view index_url,
                                         std::string_view catalog_url) {
  {
    // Emptied before anything else, so a failed refresh leaves no old channel behind, and readers
    // find none while the downloads run. The lock ends with this block so that they need not wait
    // for the network.
    std::lock_guard lock(state_->mutex);
    state_->slot.reset();
  }
  std::optional<std::string_view> key = ostrel_platform_key(state_->sources.profile());
  if (!key) return {};
  Result<std::optional<feed::OstrelChannel>> fetched = fetch_ostrel_catalog(
      agent, index_url, catalog_url, *key, state_->sources.now(), state_->sources.key_id, state_->sources.key_text);
  if (!fetched) return make_error(fetched.error());
  std::lock_guard lock(state_->mutex);
  state_->slot = std::move(*fetched);
  return {};
}

// Returns a copy made under the lock. The caller can go on using it while a refresh replaces the
// slot.
std::optional<feed::OstrelChannel> OstrelChannelState::snapshot() const {
  std::lock_guard lock(state_->mutex);
  return state_->slot;
}

// No channel and a channel in good order both give the default status. Only a stored channel that
// fails its trust or time check is blocked, with a single notice holding the English and Arabic
// texts.
OstrelStatus OstrelChannelState::status() const {
  std::optional<feed::OstrelChannel> channel = snapshot();
  if (!channel) return {};
  std::optional<feed::FeedError> failure = ostrel_channel_failure(*channel, state_->sources.now());
  if (!failure) return {};
  OstrelStatus status;
  status.blocked = true;
  status.notices.push_back(model::Localized{std::string(feed::feed_error_message(*failure, "en")),
                                            std::string(feed::feed_error_message(*failure, "ar"))});
  return status;
}

// Has three outcomes: OstrelNoChannel for an empty slot, an error text for a channel that fails
// its checks, or the release built from it.
OstrelReleaseResult OstrelChannelState::release(std::string_view product_id) const {
  std::optional<feed::OstrelChannel> channel = snapshot();
  if (!channel) return OstrelNoChannel{};
  if (auto failure = ostrel_channel_failure(*channel, state_->sources.now())) return feed::bilingual_text(*failure);

  model::Release release;
  // Tag, version and name come from the channel's version, while the notes carry the installer's
  // own version. The two are separate fields and can differ.
  release.tag = channel->version;
  release.version = model::parse_version(channel->version);
  release.name = "Ostrel ";
  release.name += channel->version;
  if (channel->installer) release.published_at = channel->installer->published;
  std::optional<model::RepositoryProduct> product = state_->sources.find_product(product_id);
  release.html_url = product ? product->page.en : state_->sources.fallback_page;
  release.notes =
      ostrel_release_notes(channel->installer ? std::optional<std::string>(channel->installer->version) : std::nullopt);
  release.prerelease = false;
  // Without a usable installer name the release is still returned, only with no assets.
  if (std::optional<model::Asset> asset = installer_file_name(*channel)) release.assets.push_back(std::move(*asset));
  return release;
}

// Picks the asset to offer for a release built earlier. The asset is worked out again from the
// current channel and must equal one listed in the release, so a release from before a refresh
// that changed the installer gives nothing.
std::optional<model::Asset> OstrelChannelState::release_state(const model::Release& release) const {
  std::optional<feed::OstrelChannel> channel = snapshot();
  if (!channel || ostrel_channel_failure(*channel, state_->sources.now())) return std::nullopt;
  // A value here also proves that the channel has an installer, which the version comparison below
  // relies on when it dereferences it.
  std::optional<model::Asset> asset = installer_file_name(*channel);
  if (!asset) return std::nullopt;
  if (std::optional<model::InstalledApp> installed = state_->sources.detect()) {
    // Installed: offer only a strictly newer installer; an unknown version offers nothing.
    std::optional<model::SemVer> offered = model::parse_version(channel->installer->version);
    if (!offered || !installed->version || !model::compare_versions(*offered, *installed->version)) return std::nullopt;
  }
  for (const model::Asset& listed : release.assets) {
    if (listed == *asset) return asset;
  }
  return std::nullopt;
}

// Compares with the channel held right now, so the answer is false while a refresh has the slot
// empty.
bool OstrelChannelState::build_matches(const model::Asset& build) const {
  std::optional<feed::OstrelChannel> channel = snapshot();
  if (!channel) return false;
  std::optional<model::Asset> asset = installer_file_name(*channel);
  return asset && *asset == build;
}

// Takes the same lock as refresh, so a test can swap the channel while other threads read it.
void testing::ChannelAccess::store(OstrelChannelState& slot, std::optional<feed::OstrelChannel> channel) {
  std::lock_guard lock(slot.state_->mutex);
  slot.state_->slot = std::move(channel);
}

// Built on the first call with the default sources. The language makes that initialization happen
// once even when several threads arrive together.
OstrelChannelState& ostrel_channel() {
  // Never destroyed: worker threads may still read it while the program ends.
  static OstrelChannelState* const state = new OstrelChannelState();
  return *state;
}

std::optional<feed::OstrelChannel> ostrel_channel_snapshot() { return ostrel_channel().snapshot(); }
bool ostrel_build_matches(const model::Asset& build) { return ostrel_channel().build_matches(build); }

}  // namespace tolvane::native
