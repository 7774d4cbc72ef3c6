// Feeds arbitrary bytes to the channel index reader, the platform manifest reader and the address
// reader, and checks what each promises about any result it accepts.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "feed/channel_index.h"
#include "feed/digest.h"
#include "feed/feed_address.h"
#include "feed/platform_manifest.h"
#include "feed/url.h"

namespace {

using namespace tolvane::feed;
using tolvane::Result;

// A fixed clock gives the same bytes the same verdict on every run, so an input that once trapped
// can be replayed.
constexpr std::int64_t kNow = 1'700'003'600;

// Unlike assert, this still fires when NDEBUG is defined, and libFuzzer records the trap as a
// crash together with its input.
void require(bool condition) {
  if (!condition) __builtin_trap();
}

// Upper-case digits are refused, so a reader that passes a digest through without insisting on
// lower case traps.
bool is_lower_hex64(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The windows-x64 build whose manifest the seed corpus holds.
IndexEntry manifest_owner(std::string_view body) {
  IndexEntry entry;
  // Keep these values in step with the seed manifest: check_manifest demands that an accepted
  // result contain a file with this url, artifact_sha256 and size.
  entry.product = "quill";
  entry.platform = Platform::WindowsX64;
  entry.upstream_version = "1.4.2";
  entry.revision = 3;
  entry.machine_version = "1.4.203";
  entry.url = "quill/1.4.2/Quill-1.4.2-x64.msi";
  entry.artifact_sha256 = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
  entry.size = 1048577;
  Requirements requirements;
  requirements.min_os = MinOs{19045, std::nullopt, std::nullopt};
  requirements.ram_mb = 4096;
  requirements.cpu_features = {"sse4.2", "avx2"};
  requirements.gpu = GpuRequirement::Recommended;
  entry.requirements = requirements;
  entry.manifest_url = "quill/1.4.2/manifest.windows-x64.json";
  // Named by its own digest, so that the reader gets past the integrity check.
  entry.sha256 = sha256_hex(body);
  return entry;
}

void check_index(std::string_view body, bool allow_unsigned) {
  const Result<SignedIndex, FeedError> index = parse_signed_index(body, std::nullopt, allow_unsigned, kNow, "", "");
  // A refusal is a normal outcome for arbitrary bytes; the checks below bind only accepted
  // documents.
  if (!index) return;
  require(body.size() <= kMaxDocumentBytes);
  require(index->created >= 0 && index->expires > index->created);
  // With allow_unsigned false, Unsigned is the one trust value permitted. With it true, the value
  // is UnsignedAllowed, or else Expired or FutureDated.
  require(index->trust == (allow_unsigned ? IndexTrust::UnsignedAllowed : IndexTrust::Unsigned) ||
          (allow_unsigned && (index->trust == IndexTrust::Expired || index->trust == IndexTrust::FutureDated)));
  for (const IndexEntry& entry : index->entries) {
    // A true result from validate_index_entry means a complaint, so the reader must not let
    // through an entry that the validator would refuse.
    require(!validate_index_entry(entry));
    require(is_lower_hex64(entry.artifact_sha256) && entry.sha256 && is_lower_hex64(*entry.sha256));
    require(is_safe_relative_path(entry.url) && entry.manifest_url.has_value());
  }
}

void check_manifest(std::string_view body) {
  const IndexEntry owner = manifest_owner(body);
  const Result<std::vector<IndexEntry>, FeedError> files = parse_platform_manifest(owner, body);
  if (!files) return;
  require(!files->empty());
  std::set<std::string> urls;
  bool installer = false;
  for (const IndexEntry& file : *files) {
    require(!validate_index_entry(file));
    require(is_lower_hex64(file.artifact_sha256));
    // Every file has to carry over the owner's product, manifest digest and requirements.
    require(file.product == owner.product && file.sha256 == owner.sha256 && file.requirements == owner.requirements);
    installer = installer ||
                (file.url == owner.url && file.artifact_sha256 == owner.artifact_sha256 && file.size == owner.size);
    // File names are unique and are the last segments of the paths, so the paths are unique too.
    require(urls.insert(file.url).second);
  }
  // The url, digest and size must all match in one and the same file; matches spread over several
  // files do not count.
  require(installer);
}

void check_addresses(std::string_view text) {
  const tolvane::Result<Url> url = parse_url(text);
  if (url) {
    // The normalised form reads back as itself.
    const std::string written = serialize_url(*url);
    // The comparison is with the first parse, not with the input text, since normalising may
    // change the spelling. ok() comes first because the later operands dereference the result.
    const tolvane::Result<Url> again = parse_url(written);
    require(again.ok() && *again == *url && serialize_url(*again) == written);
    require(!url->host.empty() && !url->path.empty() && url->path.front() == '/');
  }
  const Result<std::string, FeedError> path = resolve_artifact_url(text);
  if (path) require(is_safe_relative_path(*path));
  if (Result<ChannelFeed, FeedError> feed = channel_feed_urls(text)) {
    require(feed->signature_url == feed->index_url + ".sig");
    require(parse_feed_url(feed->index_url).ok());
  }
  // Here a true result means acceptance, the reverse of validate_index_entry. An accepted
  // repository address must also have passed parse_url above, with the https scheme.
  if (validate_repository_url(text, false)) require(url.ok() && url->scheme == "https");
}

}  // namespace

// The parity of the length picks allow_unsigned, so both modes are reached without spending an
// input byte on a flag, and seed files can stay plain documents. An empty input counts as even.
// The address checks take inputs of up to 4096 bytes inclusive; longer ones go to the two document
// readers alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  check_index(body, size % 2 == 0);
  check_manifest(body);
  if (size <= 4096) check_addresses(body);
  return 0;
}
