#pragma once
// Reading and writing the release and install records: releases.json (compact) and
// installed.json (pretty), with the package-kind names and the architecture field of the
// machine report.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "model/arch.h"
#include "model/json.h"
#include "model/release.h"

namespace tolvane::model {

// The variant name of a package kind: "Msi", "PortableZip", …
std::string_view package_kind_name(PackageKind kind);

// The kind whose name equals the text byte for byte.
Result<PackageKind> package_kind_from_name(std::string_view text);

// The error for a text that names no package kind; it lists the eight names in order.
Error package_kind_unknown_variant(std::string_view text);

// Record readers. A record is an object (any member order, unknown members skipped) or the array
// of its fields in declared order.
Result<Release> deserialize_release(const JsonValue& value);
Result<Asset> deserialize_asset(const JsonValue& value);
Result<Entry> deserialize_entry(const JsonValue& value);
Result<Record> deserialize_record(const JsonValue& value);
// The variant name as a string, or an object whose single member is the name with the value null.
Result<PackageKind> deserialize_package_kind(const JsonValue& value);
Result<CacheFile> deserialize_cache_file(const JsonValue& value);
Result<Manifest> deserialize_manifest(const JsonValue& value);

// Whole files: one document, white space around it only.
Result<CacheFile> parse_cache_file(std::string_view text);
Result<Manifest> parse_manifest(std::string_view text);

// Record writers, in field order, absent values as null.
void serialize_asset(JsonWriter& writer, const Asset& asset);
void serialize_release(JsonWriter& writer, const Release& release);
void serialize_entry(JsonWriter& writer, const Entry& entry);

// releases.json in compact form; fails only on text that is not valid UTF-8.
Result<std::string> serialize_cache_file(const CacheFile& cache);
// installed.json in pretty form (two spaces, line feeds); fails with "path contains invalid UTF-8
// characters" when a path cannot be written as UTF-8.
Result<std::string> serialize_manifest(const Manifest& manifest);

// True when the list holds an asset equal to `asset` in name, size, url and sha256.
bool contains_asset(const std::vector<Asset>& assets, const Asset& asset);

// Writes the member `key` with the architecture's text: "x64", "arm64", "x86" or "other".
void write_arch_field(JsonWriter& writer, std::string_view key, Arch arch);

}  // namespace tolvane::model
