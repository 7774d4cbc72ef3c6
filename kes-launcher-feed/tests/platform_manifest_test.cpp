/*
 * Checks a platform manifest against the index entry that names it, and checks the list of file
 * entries it expands into. entry_for takes an entry from the fixture index and gives it the digest
 * of the manifest under test, so that an edited manifest still passes the digest comparison and
 * the planted fault decides the outcome. The table of rejections edits the manifest by text
 * snippets, the entry by a callback, or both. The last test instead breaks the digest or the size,
 * to show how those two checks are ordered.
 */
#include "feed/platform_manifest.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "channel_fixture.h"
#include "feed/digest.h"

namespace tolvane::feed {
namespace {

using testing::apply;
using testing::expect_outcome;
using testing::index_text;
using testing::kManifest;
using testing::kNow;
using testing::Replacements;

// The windows-x64 build of the fixture index, naming the manifest by the digest of `manifest`.
IndexEntry entry_for(std::string_view manifest) {
  Result<SignedIndex, FeedError> index = parse_signed_index(index_text(), std::nullopt, true, kNow, "", "");
  EXPECT_TRUE(index.ok());
  // A fatal ASSERT cannot be used in a function that returns a value, so a failed parse is only
  // recorded above and an empty entry goes back to the caller. at(1) takes the second entry and
  // throws if there is none.
  IndexEntry entry = index.ok() ? index->entries.at(1) : IndexEntry{};
  // Must be taken from the very text that is parsed later. With the digest of the unedited
  // fixture, an edited manifest would end in IntegrityFailed before the check a case is about.
  entry.sha256 = sha256_hex(manifest);
  return entry;
}

// Text for a failure message: the file count on success, the numeric error otherwise. error() is
// read only when there is no value.
std::string describe(const Result<std::vector<IndexEntry>, FeedError>& result) {
  return result ? std::string("files ") + std::to_string(result->size())
                : std::string("error ") + std::to_string(static_cast<int>(result.error()));
}

TEST(PlatformManifest, ExpandsTheEntryIntoItsFiles) {
  const IndexEntry entry = entry_for(kManifest);
  Result<std::vector<IndexEntry>, FeedError> files = parse_platform_manifest(entry, kManifest);
  ASSERT_TRUE(files.ok()) << describe(files);
  ASSERT_EQ(files->size(), 3u);

  // Listed in the order the manifest gives, since the loop compares by position. The first is the
  // installer that the entry itself describes.
  const std::pair<std::string_view, std::uint64_t> expected[] = {
      {"quill/1.4.2/Quill-1.4.2-x64.msi", 1048577}, {"quill/1.4.2/Quill-1.4.2-x64.msi.txt", 3}, {"quill/LICENSE", 11}};
  for (std::size_t i = 0; i < 3; ++i) {
    const IndexEntry& file = (*files)[i];
    EXPECT_EQ(file.url, expected[i].first);
    EXPECT_EQ(file.size, expected[i].second);
    // Everything else is the entry's own.
    IndexEntry same = file;
    // The url, the digest and the size may differ from file to file. They are set back to the
    // entry's values so that one comparison of whole objects covers the remaining fields.
    same.url = entry.url;
    same.artifact_sha256 = entry.artifact_sha256;
    same.size = entry.size;
    EXPECT_EQ(same, entry) << i;
  }
  // For the installer, manifest and entry state the same digest; the cases below show that a
  // difference is refused.
  EXPECT_EQ((*files)[0].artifact_sha256, entry.artifact_sha256);
  // Digests are kept in lower case.
  EXPECT_EQ((*files)[1].artifact_sha256, "2c26b46b68ffc68ff99b453c1d30413413422d706483bfa0f98a5e886266e7ae");
  // Even for the licence file, manifest_url and sha256 go on describing the manifest it came from.
  // The digest of the file itself is in artifact_sha256.
  EXPECT_EQ((*files)[2].manifest_url, entry.manifest_url);
  EXPECT_EQ((*files)[2].sha256, entry.sha256);
}

// A manifest that cannot be read as the expected form gives Unreadable, and one that reads well
// but disagrees with the entry gives ManifestMismatch. So windows-x86, outside the known
// platforms, is Unreadable, while windows-arm64 is known and merely the wrong one.
TEST(PlatformManifest, Rejections) {
  const std::function<void(IndexEntry&)> unchanged = [](IndexEntry&) {};
  // Paired with a manifest whose requirements are removed or null: both forms count as equal to an
  // entry without requirements.
  const std::function<void(IndexEntry&)> no_requirements = [](IndexEntry& e) { e.requirements.reset(); };
  // Dereferences the optional, so it needs an entry that has requirements. A manifest that leaves
  // gpu out does not match None here; the value has to be stated on both sides.
  const std::function<void(IndexEntry&)> gpu_none = [](IndexEntry& e) { e.requirements->gpu = GpuRequirement::None; };
  // Has to match the fixture text byte for byte. The leading comma belongs to the snippet, so that
  // removing it leaves valid JSON.
  const std::string_view requirements =
      R"(,"requirements":{"min_os":{"windows_build":19045,"macos":null},"ram_mb":4096,"disk_mb":null,)"
      R"("cpu_features":["sse4.2","avx2"],"gpu":"recommended"})";
  const struct {
    const char* name;
    // Edits to the manifest text. The "no files" case closes the list at once and hands the old
    // items to an unknown member "x", which keeps the JSON valid while the list is empty.
    Replacements replacements;
    std::function<void(IndexEntry&)> change_entry;
    // Empty where the manifest must be accepted.
    std::optional<FeedError> error;
  } cases[] = {
      {"unreadable JSON", {{R"("schema":1,)", R"("schema":1,,)"}}, unchanged, FeedError::Unreadable},
      {"byte-order mark", {{R"({"schema":1)", "\xEF\xBB\xBF{\"schema\":1"}}, unchanged, FeedError::Unreadable},
      {"member twice", {{R"("schema":1,)", R"("schema":1,"schema":1,)"}}, unchanged, FeedError::Unreadable},
      {"files missing", {{R"("files":[)", R"("other":[)"}}, unchanged, FeedError::Unreadable},
      {"file without size", {{R"(,"size":11})", "}"}}, unchanged, FeedError::Unreadable},
      {"platform outside the six",
       {{R"("platform":"windows-x64")", R"("platform":"windows-x86")"}},
       unchanged,
       FeedError::Unreadable},
      {"schema 2", {{R"("schema":1)", R"("schema":2)"}}, unchanged, FeedError::ManifestMismatch},
      {"another product", {{R"("product":"quill")", R"("product":"ledger")"}}, unchanged, FeedError::ManifestMismatch},
      {"another platform",
       {{R"("platform":"windows-x64")", R"("platform":"windows-arm64")"}},
       unchanged,
       FeedError::ManifestMismatch},
      {"version is the upstream version",
       {{R"("version":"1.4.203")", R"("version":"1.4.2")"}},
       unchanged,
       FeedError::ManifestMismatch},
      {"another upstream version",
       {{R"("upstream_version":"1.4.2")", R"("upstream_version":"1.4.3")"}},
       unchanged,
       FeedError::ManifestMismatch},
      {"another revision", {{R"("revision":3)", R"("revision":4)"}}, unchanged, FeedError::ManifestMismatch},
      {"another machine version",
       {{R"("machine_version":"1.4.203")", R"("machine_version":"1.4.204")"}},
       unchanged,
       FeedError::ManifestMismatch},
      {"requirements only in the entry", {{requirements, ""}}, unchanged, FeedError::ManifestMismatch},
      {"requirements only in the manifest", {}, no_requirements, FeedError::ManifestMismatch},
      {"requirements in neither", {{requirements, ""}}, no_requirements, std::nullopt},
      {"requirements null and none", {{requirements, R"(,"requirements":null)"}}, no_requirements, std::nullopt},
      {"cpu features in another order",
       {{R"(["sse4.2","avx2"])", R"(["avx2","sse4.2"])"}},
       unchanged,
       FeedError::ManifestMismatch},
      {"no gpu against none", {{R"(,"gpu":"recommended")", ""}}, gpu_none, FeedError::ManifestMismatch},
      {"gpu none on both sides", {{R"("gpu":"recommended")", R"("gpu":"none")"}}, gpu_none, std::nullopt},
      {"another memory need", {{R"("ram_mb":4096)", R"("ram_mb":4097)"}}, unchanged, FeedError::ManifestMismatch},
      {"no files", {{R"("files":[)", R"("files":[],"x":[)"}}, unchanged, FeedError::ManifestMismatch},
      {"file of size 0", {{R"("size":11)", R"("size":0)"}}, unchanged, FeedError::InvalidRelease},
      {"file digest of 63 digits",
       {{R"("sha256":"2c26b46b68ffc68ff99b453c1d30413413422d706483bfa0f98a5e886266e7ae",)",
         R"("sha256":"2c26b46b68ffc68ff99b453c1d30413413422d706483bfa0f98a5e886266e7a",)"}},
       unchanged,
       FeedError::InvalidRelease},
      {"file path climbing out",
       {{R"("url":"quill/LICENSE")", R"("url":"quill/../LICENSE")"}},
       unchanged,
       FeedError::InvalidUrl},
      {"file at an absolute address",
       {{R"("url":"quill/LICENSE")", R"("url":"https://download.example/LICENSE")"}},
       unchanged,
       FeedError::InvalidUrl},
      {"name other than the last segment",
       {{R"("name":"LICENSE")", R"("name":"COPYING")"}},
       unchanged,
       FeedError::ManifestMismatch},
      {"name with its folder",
       {{R"("name":"LICENSE")", R"("name":"quill/LICENSE")"}},
       unchanged,
       FeedError::ManifestMismatch},
      {"same name in another folder",
       {{R"("name":"LICENSE","url":"quill/LICENSE")",
         R"("name":"Quill-1.4.2-x64.msi.txt","url":"quill/docs/Quill-1.4.2-x64.msi.txt")"}},
       unchanged,
       FeedError::ManifestMismatch},
      {"installer of another size",
       {{R"("size":1048577)", R"("size":1048578)"}},
       unchanged,
       FeedError::ManifestMismatch},
      {"installer with another digest",
       {{"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",
         "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a09"}},
       unchanged,
       FeedError::ManifestMismatch},
      {"installer at another path",
       {{R"("name":"Quill-1.4.2-x64.msi","url":"quill/1.4.2/Quill-1.4.2-x64.msi")",
         R"("name":"Quill-1.4.2-x64.msi","url":"quill/Quill-1.4.2-x64.msi")"}},
       unchanged,
       FeedError::ManifestMismatch},
      {"installer digest in capitals",
       {{"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",
         "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08"}},
       unchanged,
       std::nullopt},
      {"unknown members",
       {{R"("size":11})", R"("size":11,"mode":"0644"})"}, {R"({"schema":1,)", R"({"schema":1,"notes":{},)"}},
       unchanged,
       std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string manifest = apply(std::string(kManifest), c.replacements);
    // Built after the edit, so that the entry carries the digest of the edited text; change_entry
    // then works on this fresh copy and no case affects the next.
    IndexEntry entry = entry_for(manifest);
    c.change_entry(entry);
    expect_outcome(parse_platform_manifest(entry, manifest), c.error, c.name);
  }
}

TEST(PlatformManifest, DigestAndSizeComeFirst) {
  const IndexEntry entry = entry_for(kManifest);

  // One white-space byte more is another document.
  EXPECT_EQ(parse_platform_manifest(entry, std::string(kManifest) + " ").error(), FeedError::IntegrityFailed);
  // The digest is compared in lower case whatever case the entry holds.
  IndexEntry upper = entry;
  // toupper is undefined for negative values, hence the cast to unsigned char. The optional is
  // filled, because entry_for has set it.
  for (char& c : *upper.sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(parse_platform_manifest(upper, kManifest).ok());

  // Without a digest there is nothing to compare with, which is reported as a mismatch and not as
  // failed integrity.
  IndexEntry unnamed = entry;
  unnamed.sha256.reset();
  EXPECT_EQ(parse_platform_manifest(unnamed, kManifest).error(), FeedError::ManifestMismatch);

  // Exactly 1 MiB is read, a byte more refused before anything else.
  const std::string full = std::string(kManifest) + std::string(kMaxDocumentBytes - kManifest.size(), '\n');
  // The padding is line feeds after the JSON, which a parser skips, and entry_for hashes the
  // padded text. So the size is the only thing that differs from the plain manifest.
  EXPECT_TRUE(parse_platform_manifest(entry_for(full), full).ok());
  const std::string over = full + "\n";
  // The digest is right here, so only the size can refuse it. The next line drops the digest as
  // well: a short manifest then gives ManifestMismatch, this one still TooLarge, so the size is
  // judged first.
  EXPECT_EQ(parse_platform_manifest(entry_for(over), over).error(), FeedError::TooLarge);
  EXPECT_EQ(parse_platform_manifest(unnamed, over).error(), FeedError::TooLarge);
}

}  // namespace
}  // namespace tolvane::feed
