/*
 * Fetches signed channel indexes, checks them, and keeps the results as snapshots that other code
 * queries by product id or by entry. A refresh groups the products by channel, builds each channel
 * without holding the lock, then stores the snapshots together with the refusals of the channels
 * that failed. Queries return copies, so callers work without the lock and are not disturbed by a
 * later refresh. The outside world, such as the clock, environment and probes, is reached through
 * ChannelSources, whose gaps are filled with the program's own functions.
 */
#include "native/kes_channel/kes_channel.h"

#include <mutex>
#include <utility>

#include "base/utf8.h"
#include "feed/build_choice.h"
#include "feed/digest.h"
#include "feed/feed_address.h"
#include "feed/machine_probe.h"
#include "feed/platform_manifest.h"
#include "feed/signature.h"
#include "kes_channel/kes_channel_testing.h"
#include "model/brand_profile.h"
#include "model/json.h"
#include "native/http/http.h"
#include "native/kes_backend/repository_block.h"
#include "native/kes_backend/repository_state.h"
#include "native/kes_channel/channel_builds.h"
#include "native/kes_channel/ostrel_channel.h"
#include "native/log_targets.h"
#include "native/runtime/clock.h"
#include "platform/environment.h"
#include "platform/log.h"

namespace tolvane::native {
namespace {

constexpr std::string_view kLogTarget = log_targets::kKesChannel;

// The launcher is not among the profile's apps, so its id is added at the end, unless it is empty.
std::vector<std::string> profile_app_ids(const model::BrandProfile& profile) {
  std::vector<std::string> ids;
  ids.reserve(profile.apps.size() + 1);
  for (const model::ProfileApp& app : profile.apps) ids.push_back(app.id);
  if (!profile.launcher.id.empty()) ids.push_back(profile.launcher.id);
  return ids;
}

// Fills just the callbacks that are unset, so a caller can replace one, such as the clock, and
// keep the others. Once this has run, the rest of the class calls them without testing for empty.
ChannelSources filled(ChannelSources sources) {
  if (!sources.products) {
    sources.products = [] {
      std::optional<RepositoryRefresh> last = last_repository_refresh();
      // Until a repository refresh has been stored, the built-in catalog supplies the products.
      return last ? std::move(last->products) : model::builtin_catalog();
    };
  }
  if (!sources.repository_key) sources.repository_key = [](std::string_view id) { return repository_key(id); };
  if (!sources.block_reason) {
    sources.block_reason = [](std::string_view product_id) { return repository_block_reason(product_id); };
  }
  if (!sources.app_ids) sources.app_ids = profile_app_ids;
  if (!sources.find_product)
    sources.find_product = [](std::string_view id) { return model::find_repository_product(id); };
  if (!sources.environment) sources.environment = platform::environment_variable;
  if (!sources.now) sources.now = [] { return static_cast<std::int64_t>(unix_now()); };
  if (!sources.probe_machine) sources.probe_machine = [] { return feed::probe_machine(); };
  if (!sources.probe_requirements) {
    sources.probe_requirements = [](const std::filesystem::path& folder) { return feed::probe_requirements(folder); };
  }
  if (sources.ostrel == nullptr) sources.ostrel = &ostrel_channel();
  return sources;
}

// A channel is named by its index address and the key its index must be signed with.
struct ChannelKey {
  std::string index;
  std::string key_text;

  // Gives the ordering std::map needs. Both fields count, so one index address used with two keys
  // makes two channels, each checked against its own key.
  friend auto operator<=>(const ChannelKey&, const ChannelKey&) = default;
};

// Why one channel was left out of the refresh: the log's text, and the fault its apps report.
struct Refused {
  std::string why;
  CheckFault fault = CheckFault::None;
  std::optional<feed::FeedError> error = std::nullopt;
};

template <typename T>
using Built = std::variant<T, Refused>;

// Faults single out the causes with a meaning of their own for the interface; other feed errors
// stay None and are told apart by their text.
CheckFault fault_of(feed::FeedError error) {
  switch (error) {
    case feed::FeedError::Unsigned:
    case feed::FeedError::SignatureInvalid:
      return CheckFault::SignatureInvalid;
    case feed::FeedError::Expired:
      return CheckFault::Expired;
    default:
      return CheckFault::None;
  }
}

// The text is for the log and in English. The error itself is kept as well, so that refusal_text
// can phrase it in both languages.
Refused feed_refusal(std::string_view step, feed::FeedError error) {
  std::string text(step);
  text += ": ";
  text += feed::feed_error_message(error, "en");
  return Refused{std::move(text), fault_of(error), error};
}

// The body of a 200 answer within `limit`; a 404, like any failure, refuses the document.
Built<std::string> fetch_required(const HttpAgent& agent, std::string_view url, std::uint64_t limit) {
  Result<std::optional<std::string>> answer = get_bounded(agent, url, limit);
  // get_bounded has three answers: an error, an empty value for a missing document, and the body.
  // The address is redacted because this text ends up in the log.
  if (!answer) return Refused{redact_url(url) + ": " + answer.error(), CheckFault::Offline};
  if (!answer->has_value()) return Refused{redact_url(url) + ": not found", CheckFault::NotFound};
  return std::move(**answer);
}

// What the apps of a refused channel tell the user, English then Arabic.
std::string refusal_text(const Refused& refused) {
  // A feed error is more precise than the fault derived from it, so it is used first. Fetch
  // failures carry no feed error and are worded by their fault.
  if (refused.error) {
    return std::string(feed::feed_error_message(*refused.error, "en")) + " / " +
           std::string(feed::feed_error_message(*refused.error, "ar"));
  }
  switch (refused.fault) {
    case CheckFault::Offline:
      return std::string(kDownloadIndexUnreachable);
    case CheckFault::NotFound:
      return std::string(kDownloadIndexNotFound);
    default:
      return std::string(kRefreshDownloadIndex);
  }
}

// The notes of one language: the fetched file when it is there and valid UTF-8, else the fallback.
std::string fetch_notes(const HttpAgent& agent, std::string_view base, const std::map<std::string, std::string>& paths,
                        const std::string& code, std::string_view fallback) {
  // A missing path, a bad address, a failed fetch and invalid UTF-8 all end in the fallback: notes
  // are an extra and must not cost the channel its builds.
  const auto path = paths.find(code);
  if (path == paths.end()) return std::string(fallback);
  Result<std::string, feed::FeedError> url = feed::join_url(base, path->second);
  if (!url) return std::string(fallback);
  Result<std::optional<std::string>> answer = get_bounded(agent, *url, kReleaseNotesLimit);
  if (!answer || !answer->has_value() || !is_valid_utf8(**answer)) return std::string(fallback);
  return std::move(**answer);
}

}  // namespace

// Copies field by field, so a field added to ChannelSnapshot must be added here too, or the copies
// from entry and find_entry will lack it.
ChannelSnapshot clone_channel_snapshot(const ChannelSnapshot& snapshot) {
  ChannelSnapshot copy;
  copy.entries = snapshot.entries;
  copy.created = snapshot.created;
  copy.expires = snapshot.expires;
  copy.trust = snapshot.trust;
  copy.base = snapshot.base;
  copy.index_url = snapshot.index_url;
  copy.signature_url = snapshot.signature_url;
  copy.product_ids = snapshot.product_ids;
  copy.notes = snapshot.notes;
  return copy;
}

// Both parameters have the same type, so swapping them would compile and put each text under the
// wrong language. Arabic comes first.
std::string release_notes_json(std::string_view ar, std::string_view en) {
  // Both texts come from valid UTF-8 (fetched bodies are checked, the fallbacks are ours).
  std::string out = "{\"ar\":";
  model::append_json_string(out, ar);
  out += ",\"en\":";
  model::append_json_string(out, en);
  out += '}';
  return out;
}

struct KesChannel::State {
  explicit State(ChannelSources given) : sources(filled(std::move(given))) {}

  // Set at construction and not changed by this class afterwards, which is why it is read without
  // the mutex.
  ChannelSources sources;
  std::mutex mutex;  // held only to empty, replace, or find and copy
  std::vector<ChannelSnapshot> snapshots;
  std::map<std::string, CheckNotAvailable> refusals;  // by product id, of the last refresh

  // Guards the profile below, which is written once, by system_profile or by build, whichever
  // comes first.
  std::once_flag profile_once;
  feed::Profile profile;

  Built<ChannelSnapshot> build(const HttpAgent& agent, const ChannelKey& key, std::unordered_set<std::string> ids,
                               const std::vector<std::string>& note_app_ids);
};

KesChannel::KesChannel(ChannelSources sources) : state_(std::make_unique<State>(std::move(sources))) {}
KesChannel::~KesChannel() = default;

const ChannelSources& KesChannel::sources() const { return state_->sources; }

// Probes on the first call and returns a copy of the same result from then on. If the probe
// throws, call_once leaves the flag unset and the next call tries again. Free disk space can
// change later, which is why the check before a download takes a fresh probe.
feed::Profile KesChannel::system_profile() {
  std::call_once(state_->profile_once, [this] { state_->profile = state_->sources.probe_machine(); });
  return state_->profile;
}

// Builds one channel from network to snapshot: address, index, signature, trust, validity window,
// manifests, then notes. Failure at a step before the notes refuses the whole channel, so a
// snapshot never holds part of an index. It runs without the mutex and touches no stored snapshot.
Built<ChannelSnapshot> KesChannel::State::build(const HttpAgent& agent, const ChannelKey& key,
                                                std::unordered_set<std::string> ids,
                                                const std::vector<std::string>& note_app_ids) {
  const std::string builtin_index = feed::builtin_channel_base() + "/" + std::string(feed::kChannelIndexPath);
  const bool allow = feed::allow_unsigned_from_env(sources.environment);
  // An address equal to the built-in one is resolved through the environment, which may direct it
  // elsewhere. Another address is used as the product gives it, and the environment decides just
  // whether an unsigned index is allowed.
  Result<feed::ChannelFeed, feed::FeedError> feed = key.index == builtin_index
                                                        ? feed::channel_feed_from_env(sources.environment)
                                                        : feed::channel_feed_from_index_url(key.index, allow);
  if (!feed) return feed_refusal(std::string("channel address ").append(key.index), feed.error());

  Built<std::string> index = fetch_required(agent, feed->index_url, kChannelIndexLimit);
  if (auto* refused = std::get_if<Refused>(&index)) return std::move(*refused);

  std::optional<std::string> signature;
  {
    // Unlike for the index, a missing file is no refusal here: the parser gets an empty signature
    // together with the allow flag and judges it. A fetch that fails does refuse the channel, so a
    // network error cannot pass for an unsigned index.
    Result<std::optional<std::string>> answer = get_bounded(agent, feed->signature_url, kChannelSignatureLimit);
    if (!answer) return Refused{redact_url(feed->signature_url) + ": " + answer.error(), CheckFault::Offline};
    signature = std::move(*answer);  // none: the index is unsigned
  }

  // The key's id is the first 16 of the 64 hex digits of its SHA-256, which stand for the first 8
  // bytes of the digest.
  const std::string key_id = feed::sha256_hex(key.key_text).substr(0, 16);
  const std::string& index_body = std::get<std::string>(index);
  Result<feed::SignedIndex, feed::FeedError> parsed =
      feed::parse_signed_index(index_body, signature ? std::optional<std::string_view>(*signature) : std::nullopt,
                               allow, sources.now(), key_id, key.key_text);
  if (!parsed) return feed_refusal(redact_url(feed->index_url), parsed.error());
  // A successful parse is not enough, since it can also return an index whose trust state is not
  // accepted. The dereference depends on trust_error giving an error for each state that
  // is_trusted rejects.
  if (!feed::is_trusted(parsed->trust)) {
    return feed_refusal(redact_url(feed->index_url), *feed::trust_error(parsed->trust));
  }
  // A fresh reading of the clock: the fetches may have taken a while.
  if (auto outside = feed::check_document_window(parsed->created, parsed->expires, sources.now())) {
    return feed_refusal(redact_url(feed->index_url), *outside);
  }

  ChannelSnapshot snapshot;
  // Index entries lead to manifests, and the files listed in the manifests become the snapshot's
  // entries. An entry_index used elsewhere therefore counts files, not index entries. One manifest
  // that cannot be fetched or parsed refuses the channel.
  for (const feed::IndexEntry& entry : parsed->entries) {
    Result<std::string, feed::FeedError> relative = feed::resolve_artifact_url(entry.manifest_url.value_or(""));
    if (!relative) return feed_refusal("manifest address", relative.error());
    Result<std::string, feed::FeedError> address = feed::join_url(feed->base, *relative);
    if (!address) return feed_refusal("manifest address", address.error());
    Built<std::string> body = fetch_required(agent, *address, kChannelIndexLimit);
    if (auto* refused = std::get_if<Refused>(&body)) return std::move(*refused);
    Result<std::vector<feed::IndexEntry>, feed::FeedError> files =
        feed::parse_platform_manifest(entry, std::get<std::string>(body));
    if (!files) return feed_refusal(redact_url(*address), files.error());
    for (feed::IndexEntry& file : *files) snapshot.entries.push_back(std::move(file));
  }

  snapshot.created = parsed->created;
  snapshot.expires = parsed->expires;
  snapshot.trust = parsed->trust;
  snapshot.base = feed->base;
  snapshot.index_url = feed->index_url;
  snapshot.signature_url = feed->signature_url;
  snapshot.product_ids = std::move(ids);

  // Notes only for the builds this machine would get, not for every entry of the index.
  std::call_once(profile_once, [this] { profile = sources.probe_machine(); });
  for (const std::string& app_id : note_app_ids) {
    feed::ReleaseSelection selection = feed::select_release(profile, snapshot.entries, app_id, snapshot.base);
    const auto* chosen = std::get_if<feed::ReleaseSelection::Chosen>(&selection.result);
    if (chosen == nullptr) continue;
    const feed::IndexEntry& entry = snapshot.entries[chosen->entry_index];
    std::string en = fetch_notes(agent, snapshot.base, entry.release_notes, "en", kNoReleaseNotesEn);
    std::string ar = fetch_notes(agent, snapshot.base, entry.release_notes, "ar", kNoReleaseNotesAr);
    // Stored under the entry's relative address, where channel_release looks them up.
    snapshot.notes[entry.url] = release_notes_json(ar, en);
  }
  return snapshot;
}

// Replaces what is known about the channels. The lock is held to clear the old state and to store
// the new one, not during the fetches, so queries are not blocked by the network. In between they
// find neither snapshot nor refusal, and an app is told to refresh the index.
void KesChannel::refresh(const HttpAgent& agent, const model::BrandProfile& profile) {
  const std::vector<std::string> note_app_ids = state_->sources.app_ids(profile);
  {
    std::lock_guard lock(state_->mutex);
    state_->snapshots.clear();
    state_->refusals.clear();
  }

  std::map<ChannelKey, std::unordered_set<std::string>> channels;
  for (const model::RepositoryProduct& product : state_->sources.products()) {
    if (product.delisted) continue;
    if (const auto* channel = std::get_if<model::ProductSource::KesmarkChannel>(&product.source.value)) {
      std::optional<std::string> key_text = state_->sources.repository_key(product.repo_id);
      // Without a key from the product's repository, the index must be signed with the built-in
      // catalog key.
      ChannelKey key{channel->index, key_text ? std::move(*key_text) : std::string(feed::builtin_catalog_key())};
      // Products with the same index and key share one fetch: of three products, two with equal
      // index and key, two channels result, one of them with two ids.
      channels[std::move(key)].insert(product.id);
    } else if (const auto* pendry = std::get_if<model::ProductSource::PendryCatalog>(&product.source.value)) {
      // Its outcome is that channel's own business.
      if (product.id == kOstrelId) (void)state_->sources.ostrel->refresh(agent, pendry->index, pendry->catalog);
    }
  }

  std::vector<ChannelSnapshot> fresh;
  std::map<std::string, CheckNotAvailable> refusals;
  for (auto& [key, ids] : channels) {
    // A copy, because build takes the ids for the snapshot and they are still needed here if the
    // channel is refused.
    const std::unordered_set<std::string> products = ids;
    Built<ChannelSnapshot> built = state_->build(agent, key, std::move(ids), note_app_ids);
    if (auto* snapshot = std::get_if<ChannelSnapshot>(&built)) {
      fresh.push_back(std::move(*snapshot));
    } else {
      const Refused& refused = std::get<Refused>(built);
      platform::log(platform::LogLevel::Warn, kLogTarget, std::string("channel left out: ").append(refused.why));
      for (const std::string& id : products)
        refusals.try_emplace(id, CheckNotAvailable{refusal_text(refused), refused.fault});
    }
  }

  // Snapshots and refusals are stored under one lock. If two refreshes overlap, the later one
  // replaces both, so the results of the two are not mixed.
  std::lock_guard lock(state_->mutex);
  state_->snapshots = std::move(fresh);
  state_->refusals = std::move(refusals);
}

std::optional<CheckNotAvailable> KesChannel::refusal(std::string_view app_id) {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->refusals.find(std::string(app_id));
  if (found == state_->refusals.end()) return std::nullopt;
  return found->second;
}

// The first snapshot that lists the product wins. Being listed does not promise a build: the
// product may have no entry, or none for this machine, which the selection finds out later.
std::optional<ChannelSnapshot> KesChannel::entry(std::string_view app_id) {
  std::lock_guard lock(state_->mutex);
  for (const ChannelSnapshot& snapshot : state_->snapshots) {
    if (snapshot.product_ids.contains(std::string(app_id))) return clone_channel_snapshot(snapshot);
  }
  return std::nullopt;
}

// The predicate runs while the mutex is held, so it must be quick and must not call entry,
// refusal, refresh or find_entry on this channel: std::mutex is not recursive. The returned
// position also fits the copy, as the copy keeps the order of the entries.
std::optional<KesChannel::Found> KesChannel::find_entry(
    const std::function<bool(const ChannelSnapshot&, const feed::IndexEntry&)>& matches) {
  std::lock_guard lock(state_->mutex);
  for (const ChannelSnapshot& snapshot : state_->snapshots) {
    for (std::size_t i = 0; i < snapshot.entries.size(); ++i) {
      if (matches(snapshot, snapshot.entries[i])) return Found{clone_channel_snapshot(snapshot), i};
    }
  }
  return std::nullopt;
}

// Leaves the stored refusals and the probed profile as they are.
void testing::ChannelAccess::replace_snapshots(KesChannel& channel, std::vector<ChannelSnapshot> snapshots) {
  std::lock_guard lock(channel.state_->mutex);
  channel.state_->snapshots = std::move(snapshots);
}

KesChannel& kes_channel() {
  // Never destroyed: worker threads may still read it while the program ends.
  static KesChannel* const channel = new KesChannel();
  return *channel;
}

feed::Profile cached_system_profile() { return kes_channel().system_profile(); }

}  // namespace tolvane::native
