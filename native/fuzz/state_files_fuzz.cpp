// Feeds arbitrary bytes to the readers of the files the launcher keeps on disk, which anyone with
// the user's rights can change: installed.json, releases.json, feed.json, feed-throttle.json, a
// repository's cached record, self-update.txt and a portable update's result file. What a reader
// accepts must survive its writer and read back the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/records.h"
#include "model/release_feed.h"
#include "model/repository_cache.h"
#include "native/kes_backend/repository_cache_files.h"
#include "native/self_update/portable_swap.h"
#include "native/self_update/self_update.h"
#include "native/source/feed_throttle.h"

namespace {

using namespace tolvane::native;

constexpr std::int64_t kNow = 1'700'000'000;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

void check_manifest(std::string_view text) {
  const tolvane::Result<tolvane::model::Manifest> manifest = tolvane::model::parse_manifest(text);
  if (!manifest) return;
  const tolvane::Result<std::string> written = tolvane::model::serialize_manifest(*manifest);
  if (!written) return;  // a path that is not UTF-8 is refused on saving
  const tolvane::Result<tolvane::model::Manifest> again = tolvane::model::parse_manifest(*written);
  require(again && *again == *manifest);
}

void check_release_cache(std::string_view text) {
  const tolvane::Result<tolvane::model::CacheFile> cache = tolvane::model::parse_cache_file(text);
  if (!cache) return;
  const tolvane::Result<std::string> written = tolvane::model::serialize_cache_file(*cache);
  if (!written) return;
  const tolvane::Result<tolvane::model::CacheFile> again = tolvane::model::parse_cache_file(*written);
  require(again.ok());
  const tolvane::Result<std::string> rewritten = tolvane::model::serialize_cache_file(*again);
  require(rewritten && *rewritten == *written);
}

void check_throttle(std::string_view text) {
  const FeedThrottle state = feed_throttle_from_text(text, "feed-throttle.json", kNow);
  require(state.not_before == 0 || (state.not_before >= 946'684'800 && state.not_before <= kNow + 43'200));
  const std::int64_t wait = throttle_wait(state, kNow);
  require(wait >= 0 && wait <= 43'200);
}

void check_repository_record(std::string_view text) {
  const std::optional<tolvane::model::Cached> cached = parse_cached(text);
  if (!cached) return;
  require(parse_cached(tolvane::model::serialize_cached(*cached)) == cached);
}

void check_self_update_records(std::string_view text) {
  const std::size_t line = text.find('\n');
  const std::string_view tag = text.substr(0, line);
  // A record holds back only its own tag, until a day after its date (so also while its date lies
  // ahead): once it lets the release through, it never holds it back again later.
  if (!attempt_holds_back(text, tag, kNow)) require(!attempt_holds_back(text, tag, kNow + 86'400));
  require(!attempt_holds_back(text, std::string(tag) + "x", kNow));
  if (const std::optional<PortableUpdateResult> result = parse_portable_update_result(text)) {
    require(result->ok == result->reason.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_manifest(text);
  check_release_cache(text);
  (void)tolvane::model::parse_release_info_response(text);
  check_throttle(text);
  check_repository_record(text);
  check_self_update_records(text);
  return 0;
}
