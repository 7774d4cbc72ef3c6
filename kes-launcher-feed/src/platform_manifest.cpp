/*
 * Turns an index entry plus the platform manifest it points to into one index record per listed
 * file. The body is measured, hashed against the entry's digest, parsed, and then compared with
 * the entry field by field. Each file becomes a copy of the entry with its own address, digest and
 * size. The entry's own installer must be among the files, and the first failure ends the call
 * with an error, so a partial list is not returned.
 */
#include "feed/platform_manifest.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "base/ascii.h"
#include "feed/channel_record_readers.h"
#include "feed/digest.h"
#include "model/json.h"

namespace tolvane::feed {

namespace {

constexpr std::uint32_t kManifestSchema = 1;

struct PlatformManifest {
  std::uint32_t schema = 0;
  std::string product;
  Platform platform = Platform::WindowsX64;
  std::string version;
  std::string upstream_version;
  std::uint32_t revision = 0;
  std::string machine_version;
  std::vector<ManifestFile> files;
  std::optional<Requirements> requirements;
};

// Gives nullopt both for text that is not JSON and for a record that does not read; the caller
// reports the two alike as Unreadable. Schema and product are not judged here.
std::optional<PlatformManifest> read_manifest(std::string_view body) {
  Result<model::JsonValue> document = model::parse_json(body);
  if (!document) return std::nullopt;
  PlatformManifest manifest;
  const auto read_optional_requirements = [](const model::JsonValue& value, std::optional<Requirements>& target) {
    return read_requirements(value, target);
  };
  Result<void> read = model::read_json_record(
      *document, {
                     model::json_required("schema", manifest.schema),
                     model::json_required("product", manifest.product),
                     model::json_required("platform", manifest.platform, read_platform),
                     model::json_required("version", manifest.version),
                     model::json_required("upstream_version", manifest.upstream_version),
                     model::json_required("revision", manifest.revision),
                     model::json_required("machine_version", manifest.machine_version),
                     model::json_required("files", manifest.files, read_manifest_files),
                     model::json_defaulted("requirements", manifest.requirements, read_optional_requirements),
                 });
  if (!read) return std::nullopt;
  return manifest;
}

bool matches_entry(const PlatformManifest& manifest, const IndexEntry& entry) {
  return manifest.product == entry.product && manifest.platform == entry.platform &&
         manifest.version == entry.machine_version && manifest.machine_version == entry.machine_version &&
         manifest.upstream_version == entry.upstream_version && manifest.revision == entry.revision;
}

std::string_view last_segment(std::string_view url) {
  const std::size_t slash = url.rfind('/');
  return slash == std::string_view::npos ? url : url.substr(slash + 1);
}

}  // namespace

Result<std::vector<IndexEntry>, FeedError> parse_platform_manifest(const IndexEntry& entry, std::string_view body) {
  if (body.size() > kMaxDocumentBytes) return FeedError::TooLarge;
  // Without a stated digest there is nothing to hold the body against, so it is refused before any
  // hashing.
  if (!entry.sha256) return FeedError::ManifestMismatch;
  // The digest covers the exact bytes received and is compared before they are read.
  if (sha256_hex(body) != lower_ascii_letters(*entry.sha256)) return FeedError::IntegrityFailed;
  std::optional<PlatformManifest> manifest = read_manifest(body);
  if (!manifest) return FeedError::Unreadable;
  if (manifest->schema != kManifestSchema) return FeedError::ManifestMismatch;
  if (!matches_entry(*manifest, entry)) return FeedError::ManifestMismatch;
  // The requirements must agree exactly, so a manifest can neither loosen nor tighten what the
  // entry states.
  if (manifest->requirements != entry.requirements) return FeedError::ManifestMismatch;
  if (manifest->files.empty()) return FeedError::ManifestMismatch;

  // Digests are hex text that may come in either letter case, so both sides of the later
  // comparison are lowered.
  const std::string installer_digest = lower_ascii_letters(entry.artifact_sha256);
  std::vector<IndexEntry> records;
  std::set<std::string, std::less<>> names;
  bool lists_installer = false;
  for (ManifestFile& file : manifest->files) {
    // Starting from the whole entry keeps product, platform, versions and requirements the same in
    // each record; the address, digest and size are then replaced.
    IndexEntry record = entry;
    record.url = std::move(file.url);
    record.artifact_sha256 = lower_ascii_letters(file.sha256);
    record.size = file.size;
    if (const std::optional<FeedError> invalid = validate_index_entry(record)) return *invalid;
    // Compared through record.url because file.url has already been moved from.
    if (file.name != last_segment(record.url)) return FeedError::ManifestMismatch;
    if (!names.insert(file.name).second) return FeedError::ManifestMismatch;
    // Address, digest and size must all match within one file; matches spread over several files
    // do not count.
    lists_installer = lists_installer || (record.url == entry.url && record.artifact_sha256 == installer_digest &&
                                          record.size == entry.size);
    records.push_back(std::move(record));
  }
  if (!lists_installer) return FeedError::ManifestMismatch;
  return records;
}

}  // namespace tolvane::feed
