#pragma once
// Releases, their files, and the install records the launcher keeps.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/semver.h"

namespace tolvane::model {

// The kind of an installer package; the variant name is its text form in installed.json.
enum class PackageKind : std::uint8_t { Msi, PortableZip, Dmg, AppImage, Deb, Rpm, Flatpak, TarGz };

// One downloadable file of a release.
struct Asset {
  std::string name;
  std::uint64_t size = 0;  // 0 when the source gave no size
  std::string url;
  std::optional<std::string> sha256;  // hexadecimal text

  friend bool operator==(const Asset&, const Asset&) = default;
};

// One release of an app.
struct Release {
  std::string tag;
  std::optional<SemVer> version;
  std::string name;
  std::optional<std::int64_t> published_at;  // Unix seconds
  std::string html_url;
  std::string notes;
  bool prerelease = false;
  std::vector<Asset> assets;

  friend bool operator==(const Release&, const Release&) = default;
};

// The remembered GitHub answer for one repository (releases.json).
struct Entry {
  std::optional<std::string> etag;
  std::optional<Release> release;  // none when the repository has no release
  bool prereleases = false;        // the answer was asked with pre-releases included
  std::int64_t fetched_at = 0;

  friend bool operator==(const Entry&, const Entry&) = default;
};

// The whole of releases.json: "owner/name" to its entry, ordered by key bytes.
struct CacheFile {
  std::map<std::string, Entry> entries;

  friend bool operator==(const CacheFile&, const CacheFile&) = default;
};

// One app installed by the launcher (installed.json).
struct Record {
  std::string version;  // as the release named it, not parsed
  PackageKind kind = PackageKind::Msi;
  std::filesystem::path path;
  std::int64_t installed_at = 0;
  std::vector<std::filesystem::path> files;
  bool needs_root = false;

  friend bool operator==(const Record&, const Record&) = default;
};

// The whole of installed.json: product id to its record, ordered by key bytes.
struct Manifest {
  std::map<std::string, Record> apps;

  friend bool operator==(const Manifest&, const Manifest&) = default;
};

}  // namespace tolvane::model
