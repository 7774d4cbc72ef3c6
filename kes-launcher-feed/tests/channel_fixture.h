#pragma once
// Channel documents for tests: one valid index and platform manifest in text form, changed one
// exact snippet at a time, and signed with keys made at run time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "feed/feed_error.h"

namespace tolvane::feed::testing {

inline constexpr std::int64_t kCreated = 1'700'000'000;
inline constexpr std::int64_t kExpires = 1'700'086'400;
inline constexpr std::int64_t kNow = kCreated + 3'600;

// The build every entry case changes: quill for windows-x64, upstream 1.4.2 revision 3.
inline constexpr std::string_view kEntry =
    R"({"product":"quill","platform":"windows-x64","version":"1.4.203","upstream_version":"1.4.2",)"
    R"("revision":3,"machine_version":"1.4.203","url":"quill/1.4.2/Quill-1.4.2-x64.msi",)"
    R"("artifact_sha256":"9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08","size":1048577,)"
    R"("min_os":"Windows 10 22H2","requirements":{"min_os":{"windows_build":19045,"macos":null},"ram_mb":4096,)"
    R"("disk_mb":null,"cpu_features":["sse4.2","avx2"],"gpu":"recommended"},"published":1699990000,)"
    R"("release_notes":{"en":"quill/1.4.2/notes.en.md","ar":"quill/1.4.2/notes.ar.md"},)"
    R"("sha256":"B94D27B9934D3E08A52E52D7DA7DABFAC484EFE37A5380EE9088F7ACE2EFCDE9","manifest_url":"quill/1.4.2/manifest.windows-x64.json"})";

// Further builds, so that order and grouping show: quill for linux-x64 and ledger for macos-arm64.
inline constexpr std::string_view kLinuxEntry =
    R"({"product":"quill","platform":"linux-x64","version":"2.0.1","upstream_version":"2.0.0","revision":1,)"
    R"("machine_version":"2.0.1","url":"quill/2.0.0/quill.AppImage",)"
    R"("artifact_sha256":"2c26b46b68ffc68ff99b453c1d30413413422d706483bfa0f98a5e886266e7ae","size":7,)"
    R"("sha256":"2c26b46b68ffc68ff99b453c1d30413413422d706483bfa0f98a5e886266e7ae",)"
    R"("manifest_url":"https://download.example/quill/2.0.0/manifest.json"})";
inline constexpr std::string_view kLedgerEntry =
    R"({"product":"ledger","platform":"macos-arm64","version":"0.9.1","upstream_version":"0.9.0","revision":1,)"
    R"("machine_version":"0.9.1","url":"ledger/ledger-0.9.0.dmg",)"
    R"("artifact_sha256":"2c26b46b68ffc68ff99b453c1d30413413422d706483bfa0f98a5e886266e7ae","size":5,)"
    R"("sha256":"2c26b46b68ffc68ff99b453c1d30413413422d706483bfa0f98a5e886266e7ae","manifest_url":"ledger/m.json"})";

// The text with its one occurrence of `from` replaced; a snippet that is not there exactly once
// fails the test, so that no case passes by changing nothing.
inline std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string out(text);
  const std::size_t at = out.find(from);
  if (at == std::string::npos || out.find(from, at + 1) != std::string::npos) {
    ADD_FAILURE() << "snippet not found exactly once: " << from;
    return out;
  }
  out.replace(at, from.size(), to);
  return out;
}

// Snippet replacements applied in order, each to exactly one occurrence.
using Replacements = std::vector<std::pair<std::string_view, std::string_view>>;

inline std::string apply(std::string text, const Replacements& replacements) {
  for (const auto& [from, to] : replacements) text = replaced(text, from, to);
  return text;
}

// Checks that a case failed with `error`, or succeeded when no error is expected.
template <typename T>
void expect_outcome(const Result<T, FeedError>& result, std::optional<FeedError> error, std::string_view name) {
  if (error) {
    ASSERT_FALSE(result.ok()) << name << ": accepted";
    EXPECT_EQ(static_cast<int>(result.error()), static_cast<int>(*error)) << name;
  } else {
    EXPECT_TRUE(result.ok()) << name << ": error " << static_cast<int>(result.error());
  }
}

// The index document around a windows-x64 entry of quill.
inline std::string index_text(std::string_view entry = kEntry, std::int64_t created = kCreated,
                              std::int64_t expires = kExpires) {
  std::string text = std::string(R"({"schema":2,"created":)") + std::to_string(created) + R"(,"expires":)" +
                     std::to_string(expires) + R"(,"products":[{"id":"quill","platforms":{"windows-x64":)";
  text += entry;
  text += R"(,"linux-x64":)";
  text += kLinuxEntry;
  text += R"(}},{"id":"ledger","platforms":{"macos-arm64":)";
  text += kLedgerEntry;
  text += "}}]}";
  return text;
}

// The manifest of the windows-x64 build: the installer and two more files.
inline constexpr std::string_view kManifest =
    R"({"schema":1,"product":"quill","platform":"windows-x64","version":"1.4.203","upstream_version":"1.4.2",)"
    R"("revision":3,"machine_version":"1.4.203","files":[)"
    R"({"name":"Quill-1.4.2-x64.msi","url":"quill/1.4.2/Quill-1.4.2-x64.msi",)"
    R"("sha256":"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08","size":1048577},)"
    R"({"name":"Quill-1.4.2-x64.msi.txt","url":"quill/1.4.2/Quill-1.4.2-x64.msi.txt",)"
    R"("sha256":"2C26B46B68FFC68FF99B453C1D30413413422D706483BFA0F98A5E886266E7AE","size":3},)"
    R"({"name":"LICENSE","url":"quill/LICENSE","sha256":"2c26b46b68ffc68ff99b453c1d30413413422d706483bfa0f98a5e886266e7ae",)"
    R"("size":11}],)"
    R"("requirements":{"min_os":{"windows_build":19045,"macos":null},"ram_mb":4096,"disk_mb":null,)"
    R"("cpu_features":["sse4.2","avx2"],"gpu":"recommended"}})";

}  // namespace tolvane::feed::testing
