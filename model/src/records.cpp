/*
 * Converts the cache file and the manifest between JSON text and their structs. Reading goes from
 * parse_json through a map document to one deserialize function per record, and the first error
 * anywhere fails the whole file. Writing walks the same structs with a JsonWriter, whose finish
 * reports invalid text. Both sides name the fields separately, so a field added, renamed or moved
 * has to change in both.
 */
#include "model/records.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>

#include "model/semver.h"

namespace tolvane::model {

namespace {

// In the order of PackageKind's values.
constexpr std::array<std::string_view, 8> kPackageKindNames = {"Msi", "PortableZip", "Dmg",     "AppImage",
                                                               "Deb", "Rpm",         "Flatpak", "TarGz"};

// The text must parse as a strict version; otherwise the error quotes it, and the record that
// holds it fails too.
Result<void> read_version(const JsonValue& value, SemVer& target) {
  std::string text;
  if (Result<void> read = read_json(value, text); !read) return read;
  std::optional<SemVer> version = parse_semver_strict(text);
  if (!version) return make_error("invalid version `" + text + "`");
  target = std::move(*version);
  return {};
}

// Record paths are UTF-8 text in the file, whatever the system's own form of paths.
Result<void> read_path(const JsonValue& value, std::filesystem::path& target) {
  std::string text;
  if (Result<void> read = read_json(value, text); !read) return read;
  // char8_t text is taken as UTF-8 on every system, whereas a path built from plain char would use
  // the system's narrow encoding on Windows.
  target = std::filesystem::path(std::u8string(text.begin(), text.end()));
  return {};
}

Result<void> read_paths(const JsonValue& value, std::vector<std::filesystem::path>& target) {
  return read_json_list(value, target, read_path);
}

// Gives nothing when the path has no valid UTF-8 form.
std::optional<std::string> path_to_utf8(const std::filesystem::path& path) {
  std::u8string text;
  try {
    // Converting a system path that is not valid Unicode throws on some systems.
    text = path.u8string();
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::string bytes(text.begin(), text.end());
  // On POSIX systems u8string hands over the path's bytes as they are and does not throw, so
  // invalid ones are caught only here.
  if (!is_valid_utf8(bytes)) return std::nullopt;
  return bytes;
}

// json_via turns a function that returns a Result into a reader that fills a target, the shape
// that the list and map readers take.
Result<void> read_assets(const JsonValue& value, std::vector<Asset>& target) {
  return read_json_list(value, target, json_via(deserialize_asset));
}

// A file's document: a record whose single field `key` maps names to records.
template <typename T, typename Deserialize>
Result<std::map<std::string, T>> read_map_document(const JsonValue& value, std::string_view key,
                                                   Deserialize deserialize) {
  using Map = std::map<std::string, T>;
  // The field reader fills this local map, so a failed read leaves nothing half-filled with the
  // caller.
  Map map;
  const auto read_map = [&](const JsonValue& v, Map& target) {
    return read_json_map(v, target, json_via(deserialize));
  };
  Result<void> read = read_json_record(value, {json_required(key, map, read_map)});
  if (!read) return make_error(read.error());
  return map;
}

// The document lives only during this call, so what `deserialize` returns must own its data and
// not point into the JsonValue.
template <typename Deserialize>
auto parse_document(std::string_view text, Deserialize deserialize)
    -> std::invoke_result_t<Deserialize, const JsonValue&> {
  Result<JsonValue> document = parse_json(text);
  if (!document) return make_error(document.error());
  return deserialize(*document);
}

// An absent text is written as null and not left out, so the key is there in each record.
void write_optional_string(JsonWriter& writer, const std::optional<std::string>& text) {
  if (text) {
    writer.string(*text);
  } else {
    writer.null();
  }
}

}  // namespace

// The view leads into a constant table and stays valid. A kind outside the table makes at() throw
// std::out_of_range.
std::string_view package_kind_name(PackageKind kind) { return kPackageKindNames.at(static_cast<std::size_t>(kind)); }

// Lists the accepted names in table order, each in backticks and separated by commas.
Error package_kind_unknown_variant(std::string_view text) {
  std::string message = "unknown variant `" + std::string(text) + "`, expected one of ";
  for (std::size_t i = 0; i < kPackageKindNames.size(); ++i) {
    if (i > 0) message += ", ";
    message += '`';
    message += kPackageKindNames[i];
    message += '`';
  }
  return make_error(std::move(message));
}

// The match is exact, including case: "Deb" is found, "deb" is not. The index becomes the enum
// value, which holds only while the table follows the enum's order.
Result<PackageKind> package_kind_from_name(std::string_view text) {
  for (std::size_t i = 0; i < kPackageKindNames.size(); ++i) {
    if (kPackageKindNames[i] == text) return static_cast<PackageKind>(i);
  }
  return package_kind_unknown_variant(text);
}

// Accepts a kind as a string, "Deb", or as an object with that name as its single key and null as
// value, {"Deb":null}. An empty object or one with two members is refused as "found an object".
Result<PackageKind> deserialize_package_kind(const JsonValue& value) {
  if (value.type() == JsonType::String) return package_kind_from_name(value.as_string());
  if (value.type() == JsonType::Object && value.members().size() == 1) {
    const JsonMember& member = value.members().front();
    Result<PackageKind> kind = package_kind_from_name(member.key);
    // An unknown name is reported before an unwanted value: {"Foo":1} gives the unknown-variant
    // error, {"Deb":1} the one about the value.
    if (kind && !member.value.is_null()) {
      return make_error("package kind `" + member.key + "` takes no value, found " + describe_json(member.value));
    }
    return kind;
  }
  return make_error("expected a package kind, found " + describe_json(value));
}

// The order of the fields below is also the order of the array form, so a new field in the middle
// would shift the meaning of existing arrays. The same goes for the other records.
Result<Asset> deserialize_asset(const JsonValue& value) {
  Asset asset;
  Result<void> read = read_json_record(value, {
                                                  json_required("name", asset.name),
                                                  json_required("size", asset.size),
                                                  json_required("url", asset.url),
                                                  json_optional("sha256", asset.sha256),
                                              });
  if (!read) return make_error(read.error());
  return asset;
}

// A missing or null version leaves the field empty, but a version text that does not parse fails
// the whole release.
Result<Release> deserialize_release(const JsonValue& value) {
  Release release;
  Result<void> read = read_json_record(value, {
                                                  json_required("tag", release.tag),
                                                  json_optional("version", release.version, read_version),
                                                  json_required("name", release.name),
                                                  json_optional("published_at", release.published_at),
                                                  json_required("html_url", release.html_url),
                                                  json_required("notes", release.notes),
                                                  json_required("prerelease", release.prerelease),
                                                  json_required("assets", release.assets, read_assets),
                                              });
  if (!read) return make_error(read.error());
  return release;
}

// An entry may lack its release, yet `prereleases` and `fetched_at` must be present.
Result<Entry> deserialize_entry(const JsonValue& value) {
  Entry entry;
  Result<void> read =
      read_json_record(value, {
                                  json_optional("etag", entry.etag),
                                  json_optional("release", entry.release, json_via(deserialize_release)),
                                  json_required("prereleases", entry.prereleases),
                                  json_required("fetched_at", entry.fetched_at),
                              });
  if (!read) return make_error(read.error());
  return entry;
}

Result<Record> deserialize_record(const JsonValue& value) {
  Record record;
  // The array form may stop after `installed_at` or after `files`.
  static const JsonRecordOptions kRecordOptions{{4, 5}};
  Result<void> read = read_json_record(value,
                                       {
                                           json_required("version", record.version),
                                           json_required("kind", record.kind, json_via(deserialize_package_kind)),
                                           json_required("path", record.path, read_path),
                                           json_required("installed_at", record.installed_at),
                                           json_defaulted("files", record.files, read_paths),
                                           json_defaulted("needs_root", record.needs_root),
                                       },
                                       kRecordOptions);
  if (!read) return make_error(read.error());
  return record;
}

// The document is a record with the single field "entries", which maps names to Entry records. One
// bad entry fails the whole file.
Result<CacheFile> deserialize_cache_file(const JsonValue& value) {
  Result<std::map<std::string, Entry>> entries = read_map_document<Entry>(value, "entries", deserialize_entry);
  if (!entries) return make_error(entries.error());
  return CacheFile{std::move(entries).value()};
}

// Same shape as the cache file, with Record values under "apps".
Result<Manifest> deserialize_manifest(const JsonValue& value) {
  Result<std::map<std::string, Record>> apps = read_map_document<Record>(value, "apps", deserialize_record);
  if (!apps) return make_error(apps.error());
  return Manifest{std::move(apps).value()};
}

Result<CacheFile> parse_cache_file(std::string_view text) { return parse_document(text, deserialize_cache_file); }

Result<Manifest> parse_manifest(std::string_view text) { return parse_document(text, deserialize_manifest); }

// Writes one complete object, so it can stand as an array element or after a key. Keys follow the
// order in which deserialize_asset lists its fields.
void serialize_asset(JsonWriter& writer, const Asset& asset) {
  writer.begin_object();
  writer.key("name");
  writer.string(asset.name);
  writer.key("size");
  writer.unsigned_integer(asset.size);
  writer.key("url");
  writer.string(asset.url);
  writer.key("sha256");
  write_optional_string(writer, asset.sha256);
  writer.end_object();
}

void serialize_release(JsonWriter& writer, const Release& release) {
  writer.begin_object();
  writer.key("tag");
  writer.string(release.tag);
  writer.key("version");
  // The version goes out as text, since read_version expects a string; without one, null is
  // written, which the reader takes as absent.
  write_optional_string(writer, release.version ? std::optional(to_string(*release.version)) : std::nullopt);
  writer.key("name");
  writer.string(release.name);
  writer.key("published_at");
  if (release.published_at) {
    writer.integer(*release.published_at);
  } else {
    writer.null();
  }
  writer.key("html_url");
  writer.string(release.html_url);
  writer.key("notes");
  writer.string(release.notes);
  writer.key("prerelease");
  writer.boolean(release.prerelease);
  writer.key("assets");
  writer.begin_array();
  for (const Asset& asset : release.assets) serialize_asset(writer, asset);
  writer.end_array();
  writer.end_object();
}

void serialize_entry(JsonWriter& writer, const Entry& entry) {
  writer.begin_object();
  writer.key("etag");
  write_optional_string(writer, entry.etag);
  writer.key("release");
  // The key is already written, so a value has to follow in either case; null reads back as no
  // release.
  if (entry.release) {
    serialize_release(writer, *entry.release);
  } else {
    writer.null();
  }
  writer.key("prereleases");
  writer.boolean(entry.prereleases);
  writer.key("fetched_at");
  writer.integer(entry.fetched_at);
  writer.end_object();
}

// Writes without line breaks. A name or text with invalid UTF-8 does not stop the loop; the error
// comes from finish.
Result<std::string> serialize_cache_file(const CacheFile& cache) {
  JsonWriter writer(JsonFormat::compact());
  writer.begin_object();
  writer.key("entries");
  writer.begin_object();
  for (const auto& [repository, entry] : cache.entries) {
    writer.key(repository);
    serialize_entry(writer, entry);
  }
  writer.end_object();
  writer.end_object();
  return std::move(writer).finish();
}

// Writes an indented document, two spaces per level. Paths are converted and checked before they
// reach the writer, so a bad one gets its own message and ends the work at once, while other
// invalid text is reported by finish.
Result<std::string> serialize_manifest(const Manifest& manifest) {
  JsonWriter writer(JsonFormat::pretty_with(2, "\n"));
  const auto write_path = [&](const std::filesystem::path& path) {
    std::optional<std::string> text = path_to_utf8(path);
    // Nothing has been written for this path yet; the caller must give up, since the open key or
    // array would otherwise lack its value.
    if (!text) return false;
    writer.string(*text);
    return true;
  };
  const Error bad_path = make_error("path contains invalid UTF-8 characters");
  writer.begin_object();
  writer.key("apps");
  writer.begin_object();
  for (const auto& [id, record] : manifest.apps) {
    writer.key(id);
    writer.begin_object();
    writer.key("version");
    writer.string(record.version);
    writer.key("kind");
    // Uses the string form of a kind; the object form that deserialize_package_kind accepts is
    // never written.
    writer.string(package_kind_name(record.kind));
    writer.key("path");
    if (!write_path(record.path)) return bad_path;
    writer.key("installed_at");
    writer.integer(record.installed_at);
    writer.key("files");
    writer.begin_array();
    for (const std::filesystem::path& file : record.files) {
      if (!write_path(file)) return bad_path;
    }
    writer.end_array();
    writer.key("needs_root");
    writer.boolean(record.needs_root);
    writer.end_object();
  }
  writer.end_object();
  writer.end_object();
  return std::move(writer).finish();
}

// Compares with Asset's own equality, not by name alone.
bool contains_asset(const std::vector<Asset>& assets, const Asset& asset) {
  return std::find(assets.begin(), assets.end(), asset) != assets.end();
}

// Writes a key and its value together, so an object must be open and waiting for its next member.
void write_arch_field(JsonWriter& writer, std::string_view key, Arch arch) {
  writer.key(key);
  writer.string(arch_word(arch));
}

}  // namespace tolvane::model
