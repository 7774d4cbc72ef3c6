/*
 * Checks the JSON forms of the release cache and the install manifest, together with the package
 * kinds, assets and architecture names stored in such records. The round-trip tests parse a fixed
 * text, inspect the records, serialize them and compare bytes, so a change in key order, spacing
 * or escaping shows up as a failure. Other tests feed single records through the json helper to
 * reach one deserializer directly and check its error text. The cache is written compactly and the
 * manifest with two-space indentation. Both readers accept objects or positional arrays, and one
 * bad record fails the whole file.
 */
#include "model/records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tolvane::model {
namespace {

// Gives paths as UTF-8 on any platform, so expectations don't depend on the native path encoding.
// The copy is needed because u8string holds char8_t, which does not convert to std::string by
// itself.
std::string utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Parses the input for tests that start at a deserializer. ASSERT macros can't be used in a
// function that returns a value, so bad JSON records a failure and a default JsonValue lets the
// test run on.
JsonValue json(std::string_view text) {
  Result<JsonValue> parsed = parse_json(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed ? std::move(parsed).value() : JsonValue();
}

// A releases.json in the exact form the writer produces: keys in byte order, every field present.
constexpr std::string_view kCacheText =
    R"({"entries":{)"
    R"("kesmark/ledger":{"etag":"W/\"abc\"","release":{"tag":"v1.2.3-beta.1","version":"1.2.3-beta.1+build.5",)"
    R"("name":"Ledger 1.2.3 beta","published_at":1700000000,"html_url":"https://example.test/r/1",)"
    R"("notes":"line one\nline \"two\"\t\u0001 caf\u00e9 \u20ac","prerelease":true,"assets":[)"
    R"({"name":"ledger.msi","size":1048576,"url":"https://example.test/a/ledger.msi","sha256":"ab12"},)"
    R"({"name":"ledger.zip","size":0,"url":"https://example.test/a/ledger.zip","sha256":null}]},)"
    R"("prereleases":true,"fetched_at":-5},)"
    R"("kesmark/quill":{"etag":null,"release":null,"prereleases":false,"fetched_at":1700000001}}})";

// The same document as the writer spells it: non-ASCII as UTF-8, only controls escaped.
std::string expected_cache_bytes() {
  // Only the non-ASCII escapes differ between what is read and what is written. The escapes for
  // newline, quote, tab and U+0001 stay, since the writer produces those itself. The searched text
  // must occur in kCacheText: if find returned npos, replace would throw.
  std::string text(kCacheText);
  const auto replace = [&](std::string_view from, std::string_view to) {
    text.replace(text.find(from), from.size(), to);
  };
  replace(R"(caf\u00e9 \u20ac)", "caf\xC3\xA9 \xE2\x82\xAC");
  return text;
}

TEST(ReleaseCache, RoundTripIsByteExact) {
  Result<CacheFile> cache = parse_cache_file(kCacheText);
  ASSERT_TRUE(cache.ok()) << cache.error();
  ASSERT_EQ(cache->entries.size(), 2u);
  const Entry& ledger = cache->entries.at("kesmark/ledger");
  EXPECT_EQ(ledger.etag, "W/\"abc\"");
  ASSERT_TRUE(ledger.release.has_value());
  ASSERT_TRUE(ledger.release->version.has_value());
  // The prerelease part is split at its dots into identifiers, while the build part stays one
  // string.
  EXPECT_EQ(ledger.release->version->pre, (std::vector<std::string>{"beta", "1"}));
  EXPECT_EQ(ledger.release->version->build, "build.5");
  EXPECT_EQ(ledger.release->published_at, 1700000000);
  // The JSON null of the second asset reads as an absent hash, and its size of 0 is a valid value.
  EXPECT_EQ(ledger.release->assets.at(1).sha256, std::nullopt);
  EXPECT_EQ(ledger.fetched_at, -5);
  EXPECT_EQ(cache->entries.at("kesmark/quill").release, std::nullopt);

  Result<std::string> written = serialize_cache_file(*cache);
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(*written, expected_cache_bytes());
  // Parsing the written text again shows that the spelling change from escapes to UTF-8 loses
  // nothing: the records compare equal although the two texts differ.
  Result<CacheFile> again = parse_cache_file(*written);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, *cache);
}

TEST(ReleaseCache, ReleaseWithoutVersionOrTime) {
  Result<Release> release =
      deserialize_release(json(R"({"tag":"t","name":"n","html_url":"u","notes":"","prerelease":false,"assets":[]})"));
  ASSERT_TRUE(release.ok()) << release.error();
  EXPECT_EQ(release->version, std::nullopt);
  EXPECT_EQ(release->published_at, std::nullopt);

  // The notes may be empty, as above, but not left out; only version and time may be missing here.
  EXPECT_EQ(
      deserialize_release(json(R"({"tag":"t","name":"n","html_url":"u","prerelease":false,"assets":[]})")).error(),
      "missing field `notes`");
}

TEST(ReleaseCache, RecordErrors) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  // Errors are built from the outside in: each level puts its field name or zero-based element
  // index before the inner message. A bad size in the first asset thus reads field `assets`,
  // element 0, field `size`, then the cause. A version that is present must be valid: it is not
  // dropped to nullopt, and neither a leading v nor a leading zero is accepted. Sizes are unsigned
  // 64-bit, so -1 is below the range.
  const Case cases[] = {
      {R"({"tag":"t","version":"1.2","name":"n","html_url":"u","notes":"","prerelease":false,"assets":[]})",
       "field `version`: invalid version `1.2`"},
      {R"({"tag":"t","version":"v1.2.3","name":"n","html_url":"u","notes":"","prerelease":false,"assets":[]})",
       "field `version`: invalid version `v1.2.3`"},
      {R"({"tag":"t","version":"01.2.3","name":"n","html_url":"u","notes":"","prerelease":false,"assets":[]})",
       "field `version`: invalid version `01.2.3`"},
      {R"({"tag":"t","name":"n","published_at":1.5,"html_url":"u","notes":"","prerelease":false,"assets":[]})",
       "field `published_at`: expected an integer, found 1.5"},
      {R"({"tag":"t","name":"n","html_url":"u","notes":"","prerelease":false,"assets":[{"name":"a","size":-1,"url":"u"}]})",
       "field `assets`: element 0: field `size`: integer -1 out of range (0 to 18446744073709551615)"},
      {R"({"tag":"t","name":"n","html_url":"u","notes":"","prerelease":false,"assets":[{"name":"a","size":1}]})",
       "field `assets`: element 0: missing field `url`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<Release> release = deserialize_release(json(c.text));
    ASSERT_FALSE(release.ok());
    EXPECT_EQ(release.error(), c.error);
  }
}

TEST(ReleaseCache, WholeFileFailsOnAnyBadRecord) {
  // A repeated field name is an error both at the top level and within an entry, unlike a repeated
  // repository key, which is data and is allowed.
  const std::string_view cases[] = {
      // A two-number version inside one release.
      R"({"entries":{"a/b":{"etag":null,"release":{"tag":"t","version":"1.2","name":"n","html_url":"u",)"
      R"("notes":"","prerelease":false,"assets":[]},"prereleases":false,"fetched_at":0}}})",
      // A key repeated inside one entry.
      R"({"entries":{"a/b":{"etag":null,"etag":null,"release":null,"prereleases":false,"fetched_at":0}}})",
      // Text after the document.
      R"({"entries":{}} {})",
      R"({})",
      R"({"entries":{},"entries":{}})",
  };
  for (const std::string_view text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_cache_file(text).ok());
  }
}

TEST(ReleaseCache, RepeatedRepositoryKeepsTheLaterEntry) {
  // The second a/b replaces the first as a whole. The input also leaves out etag and adds an
  // unknown top-level member, and neither makes the parse fail.
  Result<CacheFile> cache =
      parse_cache_file(R"({"entries":{"a/b":{"release":null,"prereleases":false,"fetched_at":1},)"
                       R"("a/b":{"release":null,"prereleases":true,"fetched_at":2}},"future":[1,2]})");
  ASSERT_TRUE(cache.ok()) << cache.error();
  ASSERT_EQ(cache->entries.size(), 1u);
  EXPECT_EQ(cache->entries.at("a/b").fetched_at, 2);
  EXPECT_TRUE(cache->entries.at("a/b").prereleases);
}

TEST(ReleaseCache, AssetShaAbsentOrNullReadAlikeAndWriteNull) {
  Result<Asset> absent = deserialize_asset(json(R"({"name":"a","size":3,"url":"u"})"));
  // The members stand in a different order from the one the writer uses, which must not matter for
  // reading.
  Result<Asset> null = deserialize_asset(json(R"({"sha256":null,"url":"u","size":3,"name":"a"})"));
  ASSERT_TRUE(absent.ok());
  ASSERT_TRUE(null.ok());
  EXPECT_EQ(*absent, *null);
  JsonWriter writer;
  serialize_asset(writer, *absent);
  // The writer puts out name, size, url and sha256 in that order whatever the input order was. An
  // absent hash becomes an explicit null, not a missing key.
  EXPECT_EQ(std::move(writer).finish().value(), R"({"name":"a","size":3,"url":"u","sha256":null})");
}

TEST(ReleaseCache, ArrayForms) {
  // In array form the position stands for the field name, in the order the writer uses. The count
  // must be exact, so sha256 has to be given as null here although the object form may omit it.
  Result<Asset> asset = deserialize_asset(json(R"(["a",3,"u",null])"));
  ASSERT_TRUE(asset.ok()) << asset.error();
  EXPECT_EQ(asset->name, "a");
  EXPECT_FALSE(deserialize_asset(json(R"(["a",3,"u"])")).ok());
  EXPECT_FALSE(deserialize_asset(json(R"(["a",3,"u",null,1])")).ok());

  // Arrays nest at each level: the file is a one-element array holding the entries map, an entry
  // is etag, release, prereleases, fetched_at, and the release and its asset are arrays too. The 5
  // lands in published_at because it is the release's fourth element.
  Result<CacheFile> cache =
      parse_cache_file(R"([{"o/r":[null,["t","1.0.0","n",5,"h","x",false,[["a",1,"u","ff"]]],true,7]}])");
  ASSERT_TRUE(cache.ok()) << cache.error();
  const Entry& entry = cache->entries.at("o/r");
  EXPECT_EQ(entry.etag, std::nullopt);
  EXPECT_EQ(entry.fetched_at, 7);
  ASSERT_TRUE(entry.release.has_value());
  EXPECT_EQ(entry.release->published_at, 5);
  EXPECT_EQ(entry.release->assets.at(0).sha256, "ff");
  // Every field of a release must be present in the array form, optional ones as null.
  EXPECT_EQ(deserialize_release(json(R"(["t",null,"n",null,"h","x",false])")).error(), "missing field `assets`");
}

TEST(ReleaseCache, EntriesComeOutInByteOrder) {
  CacheFile cache;
  // The keys go in unsorted. Expected order follows unsigned byte values: A is 0x41, B 0x42, a
  // 0x61, b 0x62, and the é starts with 0xC3. Comparing bytes as signed would put é first, and a
  // locale or case-insensitive order would mix the capitals in.
  for (const char* key : {"b/x", "\xC3\xA9/x", "A/x", "a/x", "B/x"}) cache.entries[key].fetched_at = 1;
  const std::string text = serialize_cache_file(cache).value();
  const auto at = [&](std::string_view key) { return text.find(std::string("\"") + std::string(key) + "\""); };
  EXPECT_LT(at("A/x"), at("B/x"));
  EXPECT_LT(at("B/x"), at("a/x"));
  EXPECT_LT(at("a/x"), at("b/x"));
  EXPECT_LT(at("b/x"), at("\xC3\xA9/x"));
}

// --- installed.json -----------------------------------------------------------------------

constexpr std::string_view kManifestText =
    "{\n"
    "  \"apps\": {\n"
    "    \"ledger\": {\n"
    "      \"version\": \"1.4.0\",\n"
    "      \"kind\": \"Msi\",\n"
    "      \"path\": \"C:\\\\Users\\\\Ana\\\\AppData\\\\Local\\\\Programs\\\\Ledger\",\n"
    "      \"installed_at\": 1700000000,\n"
    "      \"files\": [\n"
    "        \"/opt/ledger/bin\",\n"
    "        \"/opt/caf\xC3\xA9\"\n"
    "      ],\n"
    "      \"needs_root\": true\n"
    "    },\n"
    "    \"quill\": {\n"
    "      \"version\": \"v2\",\n"
    "      \"kind\": \"PortableZip\",\n"
    "      \"path\": \"/home/ana/Quill\",\n"
    "      \"installed_at\": -1,\n"
    "      \"files\": [],\n"
    "      \"needs_root\": false\n"
    "    }\n"
    "  }\n"
    "}";

TEST(InstallManifest, RoundTripIsByteExact) {
  // The manifest takes v2 as a version, which the cache reader would refuse: here the version is
  // kept as plain text and written back unchanged.
  Result<Manifest> manifest = parse_manifest(kManifestText);
  ASSERT_TRUE(manifest.ok()) << manifest.error();
  const Record& ledger = manifest->apps.at("ledger");
  EXPECT_EQ(ledger.kind, PackageKind::Msi);
  // Backslashes are escaped twice in the source text, once for C++ and once for JSON, so four
  // there become a single one in the path.
  EXPECT_EQ(utf8(ledger.path), "C:\\Users\\Ana\\AppData\\Local\\Programs\\Ledger");
  ASSERT_EQ(ledger.files.size(), 2u);
  EXPECT_EQ(utf8(ledger.files[1]), "/opt/caf\xC3\xA9");
  EXPECT_TRUE(ledger.needs_root);
  EXPECT_EQ(manifest->apps.at("quill").installed_at, -1);

  Result<std::string> written = serialize_manifest(*manifest);
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(*written, kManifestText);
}

TEST(InstallManifest, EmptyManifestIsSixteenBytes) {
  const std::string text = serialize_manifest(Manifest{}).value();
  // An empty map stays on one line as {}, even in indented output. The length is 2 bytes for the
  // brace and newline, 12 for the indented apps line and 2 for the newline and closing brace.
  EXPECT_EQ(text, "{\n  \"apps\": {}\n}");
  EXPECT_EQ(text.size(), 16u);
}

TEST(InstallManifest, RecordDefaultsAreWrittenOut) {
  // Leaves out files and needs_root, the two fields with defaults, and adds unknown members at
  // both levels.
  Result<Manifest> manifest = parse_manifest(
      R"({"apps":{"z":{"version":"1","kind":"Deb","path":"/p","installed_at":3,"future":{"x":[]}}},"other":1})");
  ASSERT_TRUE(manifest.ok()) << manifest.error();
  const Record& record = manifest->apps.at("z");
  EXPECT_TRUE(record.files.empty());
  EXPECT_FALSE(record.needs_root);
  // The unknown members are gone from what is written.
  EXPECT_EQ(serialize_manifest(*manifest).value(),
            "{\n  \"apps\": {\n    \"z\": {\n      \"version\": \"1\",\n      \"kind\": \"Deb\",\n"
            "      \"path\": \"/p\",\n      \"installed_at\": 3,\n      \"files\": [],\n"
            "      \"needs_root\": false\n    }\n  }\n}");
}

TEST(InstallManifest, RecordArrayForms) {
  struct Case {
    std::string_view text;
    bool ok;
  };
  // The first four elements are required. The last two may be cut off or given as null, unlike the
  // array forms of the cache, which need each position filled. A seventh element is refused.
  const Case cases[] = {
      {R"(["1","Msi","/p",3])", true},
      {R"(["1","Msi","/p",3,["/p/a"]])", true},
      {R"(["1","Msi","/p",3,["/p/a"],true])", true},
      {R"(["1","Msi","/p",3,null,null])", true},
      {R"(["1","Msi","/p"])", false},
      {R"(["1","Msi","/p",3,[],true,1])", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(deserialize_record(json(c.text)).ok(), c.ok);
  }
  const Record full = deserialize_record(json(R"(["1","Rpm","/p",3,["/p/a"],true])")).value();
  EXPECT_EQ(full.kind, PackageKind::Rpm);
  EXPECT_EQ(full.files, std::vector<std::filesystem::path>{std::filesystem::path("/p/a")});
  EXPECT_TRUE(full.needs_root);
  EXPECT_TRUE(parse_manifest(R"([{"x":["1","Msi","/p",3]}])").ok());
}

TEST(InstallManifest, WholeFileFailsOnAnyBadRecord) {
  // Covers a missing or repeated apps member, trailing text, a repeated field and wrong types.
  // Values are not converted: 1 is not accepted as true, nor the number 1 as the version "1", and
  // kind names are case-sensitive.
  const std::string_view cases[] = {
      R"({})",
      R"([])",
      R"({"apps":{}} x)",
      R"({"apps":{},"apps":{}})",
      R"({"apps":{"a":{"version":"1","kind":"msi","path":"/p","installed_at":3}}})",
      R"({"apps":{"a":{"version":"1","kind":"Msi","path":"/p","installed_at":3,"files":null,"files":[]}}})",
      R"({"apps":{"a":{"version":"1","kind":"Msi","path":"/p","installed_at":3,"needs_root":1}}})",
      R"({"apps":{"a":{"version":1,"kind":"Msi","path":"/p","installed_at":3}}})",
  };
  for (const std::string_view text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_manifest(text).ok());
  }
}

TEST(InstallManifest, AppsComeOutInByteOrderAndRepeatedIdsKeepTheLater) {
  Result<Manifest> manifest = parse_manifest(
      R"({"apps":{"b":["1","Msi","/b",1],"a":["1","Msi","/a",1],"B":["1","Msi","/B",1],"b":["2","Dmg","/b2",2]}})");
  ASSERT_TRUE(manifest.ok()) << manifest.error();
  // The later record for b wins in full, kind and path included, not field by field.
  EXPECT_EQ(manifest->apps.at("b").version, "2");
  EXPECT_EQ(manifest->apps.at("b").kind, PackageKind::Dmg);
  const std::string text = serialize_manifest(*manifest).value();
  EXPECT_LT(text.find("\"B\""), text.find("\"a\""));
  EXPECT_LT(text.find("\"a\""), text.find("\"b\""));
  // The closing quote in the search matters: it finds the replaced path /b but not /b2, so a hit
  // would mean the earlier record was still written.
  EXPECT_EQ(text.find("/b\""), std::string::npos);
}

TEST(InstallManifest, PathThatIsNotUnicodeFailsTheSave) {
  // A lone byte 0xFF in a byte path, an unpaired surrogate in a UTF-16 one.
  using Unit = std::filesystem::path::value_type;
  // The path unit is one byte or wider depending on the platform, so the bad value is chosen by
  // its size. Neither value can be turned into UTF-8.
  const std::filesystem::path::string_type bad(1, static_cast<Unit>(sizeof(Unit) == 1 ? 0xFF : 0xD800));
  Manifest manifest;
  manifest.apps["a"] = Record{"1", PackageKind::Msi, std::filesystem::path(bad), 1, {}, false};
  EXPECT_EQ(serialize_manifest(manifest).error(), "path contains invalid UTF-8 characters");
  // With the main path valid again, the second failure can only come from the files list, which
  // shows that those paths are checked too.
  manifest.apps["a"].path = "/ok";
  manifest.apps["a"].files.emplace_back(bad);
  EXPECT_EQ(serialize_manifest(manifest).error(), "path contains invalid UTF-8 characters");
}

// --- package kinds, assets, architecture ---------------------------------------------------

TEST(PackageKinds, NamesRoundTripInOrder) {
  // The order must match the enumerators, because the loop compares the index with the enum's
  // numeric value. Msi is 0 and TarGz is 7.
  const std::string_view names[] = {"Msi", "PortableZip", "Dmg", "AppImage", "Deb", "Rpm", "Flatpak", "TarGz"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(names[i]);
    Result<PackageKind> kind = package_kind_from_name(names[i]);
    ASSERT_TRUE(kind.ok());
    EXPECT_EQ(static_cast<std::size_t>(*kind), i);
    EXPECT_EQ(package_kind_name(*kind), names[i]);
  }
}

TEST(PackageKinds, UnknownNameListsTheVariants) {
  const std::string expected =
      "unknown variant `msi`, expected one of `Msi`, `PortableZip`, `Dmg`, `AppImage`, `Deb`, `Rpm`, `Flatpak`, "
      "`TarGz`";
  // Both functions must give the same text, so a bad kind reads alike whichever one reports it.
  EXPECT_EQ(package_kind_from_name("msi").error(), expected);
  EXPECT_EQ(package_kind_unknown_variant("msi").message, expected);
  // Names must match exactly: nothing is trimmed, and an empty name has no default kind.
  EXPECT_FALSE(package_kind_from_name(" Msi").ok());
  EXPECT_FALSE(package_kind_from_name("").ok());
}

TEST(PackageKinds, ReaderForms) {
  struct Case {
    std::string_view text;
    std::optional<PackageKind> kind;
  };
  // A kind is either its name as a string or an object with exactly one member, the name, whose
  // value is null. Numbers are refused even though the enum has a value 0.
  const Case cases[] = {
      {R"("AppImage")", PackageKind::AppImage},
      {R"({"Msi":null})", PackageKind::Msi},
      {R"({"TarGz":null})", PackageKind::TarGz},
      {R"({"Msi":1})", std::nullopt},
      {R"({"Msi":{}})", std::nullopt},
      {R"({"Msi":null,"Deb":null})", std::nullopt},
      {R"({})", std::nullopt},
      {R"({"msi":null})", std::nullopt},
      {R"(["Msi"])", std::nullopt},
      {R"(0)", std::nullopt},
      {R"(null)", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<PackageKind> kind = deserialize_package_kind(json(c.text));
    // Must be an ASSERT: it ends the test before a failed result is dereferenced below.
    ASSERT_EQ(kind.ok(), c.kind.has_value());
    if (c.kind) {
      EXPECT_EQ(*kind, *c.kind);
    }
  }
  // The object form is written back as the name.
  Manifest manifest =
      parse_manifest(R"({"apps":{"a":{"version":"1","kind":{"Msi":null},"path":"/p","installed_at":0}}})").value();
  EXPECT_NE(serialize_manifest(manifest).value().find("\"kind\": \"Msi\","), std::string::npos);
}

TEST(Assets, ContainsAssetComparesAllFourFields) {
  const Asset base{"a.msi", 10, "https://example.test/a.msi", "ab"};
  const std::vector<Asset> list = {Asset{"other", 1, "u", std::nullopt}, base};
  EXPECT_TRUE(contains_asset(list, base));
  Asset changed = base;
  // A missing hash is a value of its own, not a wildcard: it matches another missing hash but not
  // a present one, in either direction.
  changed.sha256.reset();
  EXPECT_FALSE(contains_asset(list, changed));
  EXPECT_TRUE(contains_asset({changed}, changed));
  EXPECT_FALSE(contains_asset({changed}, base));
  // Goes back to base before each change, so that a single differing field is what causes the
  // mismatch.
  changed = base;
  changed.size = 11;
  EXPECT_FALSE(contains_asset(list, changed));
  changed = base;
  changed.name = "A.msi";
  EXPECT_FALSE(contains_asset(list, changed));
  changed = base;
  // Hashes are compared as plain text, so the same hex digits in capitals count as different.
  changed.sha256 = "AB";
  EXPECT_FALSE(contains_asset(list, changed));
  EXPECT_FALSE(contains_asset({}, base));
}

TEST(Arch, WriteArchField) {
  JsonWriter writer;
  // The helper writes one key and value into an object that the caller has opened and must close.
  // Members keep the order of the calls and are not sorted: native_arch stays ahead of a.
  writer.begin_object();
  write_arch_field(writer, "native_arch", Arch::X64);
  write_arch_field(writer, "process_arch", Arch::Other);
  write_arch_field(writer, "a", Arch::Arm64);
  write_arch_field(writer, "b", Arch::X86);
  writer.end_object();
  EXPECT_EQ(std::move(writer).finish().value(),
            R"({"native_arch":"x64","process_arch":"other","a":"arm64","b":"x86"})");
}

}  // namespace
}  // namespace tolvane::model
