/*
 * Turns Build values into the JSON documents of a channel and makes them available by path.
 * manifest_text and entry_text take sizes and digests from the bytes in the Build, index_text
 * gathers the entries by product, and publish_channel signs the result and stores each document
 * under its url. A test can then replace, remove or fail single paths to see how a reader of the
 * channel copes. The server's maps are shared with its request handler and guarded by one mutex.
 */
#pragma once
// Signed channels for the backend tests: builds written as index entries with their platform
// manifests, served from a loopback HTTPS server and signed with a key made at run time.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/digest.h"
#include "feed/machine_profile.h"
#include "model/catalog.h"
#include "native/kes_channel/kes_channel.h"
#include "native/kes_channel/ostrel_channel.h"
#include "testsupport/signing_keys.h"
#include "testsupport/test_server.h"

namespace tolvane::native::testing {

inline constexpr std::int64_t kCreated = 1'700'000'000;
// One day after kCreated (86'400 seconds). kNow lies one hour into that window, so a channel with
// the default times is valid.
inline constexpr std::int64_t kExpires = 1'700'086'400;
inline constexpr std::int64_t kNow = kCreated + 3'600;

// A Windows 11 x64 machine with plenty of memory, disk and a graphics adapter.
inline feed::Profile windows_machine() {
  feed::Profile profile;
  profile.os = feed::OsFamily::Windows;
  profile.os_name = "Windows 11 Pro";
  // The part before the dot repeats windows_build and has to change with it.
  profile.os_version = "22631.4317";
  profile.windows_build = 22631;
  profile.native_arch = model::Arch::X64;
  profile.process_arch = model::Arch::X64;
  // Holds the avx2 that quill_build asks for but not avx512f, which the blocked-build test needs
  // to be missing.
  profile.cpu.features = {"sse4.2", "avx", "avx2"};
  profile.ram_mb = 16'384;
  profile.disk_free_mb = 100'000;
  profile.gpus.push_back(feed::Gpu{"Radeon", std::string("AMD"), 8192});
  return profile;
}

// One file of a build.
struct BuildFile {
  std::string url;  // below the channel base
  std::string bytes;
};

// One build of the index, with the files of its platform manifest (the first is the installer).
struct Build {
  std::string product = "quill";
  std::string platform = "windows-x64";
  std::string upstream_version = "1.4.2";
  std::uint32_t revision = 3;
  // Written out by hand: nothing here computes it from the upstream version and the revision, so a
  // test that changes those sets this as well.
  std::string machine_version = "1.4.203";
  // Needs at least one element before entry_text or index_text is called.
  std::vector<BuildFile> files;
  std::string manifest_url;
  // Inserted into the documents as it stands, so it has to be valid JSON already.
  std::optional<std::string> requirements;   // JSON object text, in both the entry and the manifest
  std::optional<std::string> release_notes;  // JSON object text
  std::optional<std::int64_t> published;
};

// Adds the quotes and escapes nothing, so the text must hold no quotes, backslashes or control
// characters.
inline std::string json_text(std::string_view text) { return testsupport::concat({"\"", text, "\""}); }

// "quill/1.4.2/Quill-1.4.2-x64.msi" gives "Quill-1.4.2-x64.msi"; a url without a slash is returned
// whole.
inline std::string file_name_of(std::string_view url) {
  const std::size_t slash = url.rfind('/');
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

using testsupport::concat;

// Gives the same bytes for the same Build. That matters because entry_text hashes one call's
// result while publish_channel serves another's.
inline std::string manifest_text(const Build& build) {
  std::string text = concat(
      {"{\"schema\":1,\"product\":", json_text(build.product), ",\"platform\":", json_text(build.platform),
       ",\"version\":", json_text(build.machine_version), ",\"upstream_version\":", json_text(build.upstream_version),
       ",\"revision\":", std::to_string(build.revision), ",\"machine_version\":", json_text(build.machine_version),
       ",\"files\":["});
  for (std::size_t i = 0; i < build.files.size(); ++i) {
    const BuildFile& file = build.files[i];
    if (i > 0) text += ',';
    text += concat({"{\"name\":", json_text(file_name_of(file.url)), ",\"url\":", json_text(file.url), ",\"sha256\":",
                    json_text(feed::sha256_hex(file.bytes)), ",\"size\":", std::to_string(file.bytes.size()), "}"});
  }
  text += "]";
  // The key is left out when there are no requirements, not written as null; the optional keys in
  // entry_text work the same way.
  if (build.requirements) text += concat({",\"requirements\":", *build.requirements});
  text += "}";
  return text;
}

// The entry describes the installer and also carries the manifest's digest. A change to any file
// of the build alters the manifest and so this entry, and the index has to be signed again.
inline std::string entry_text(const Build& build) {
  const BuildFile& installer = build.files.front();
  std::string text = concat({"{\"product\":",
                             json_text(build.product),
                             ",\"platform\":",
                             json_text(build.platform),
                             ",\"version\":",
                             json_text(build.machine_version),
                             ",\"upstream_version\":",
                             json_text(build.upstream_version),
                             ",\"revision\":",
                             std::to_string(build.revision),
                             ",\"machine_version\":",
                             json_text(build.machine_version),
                             ",\"url\":",
                             json_text(installer.url),
                             ",\"artifact_sha256\":",
                             json_text(feed::sha256_hex(installer.bytes)),
                             ",\"size\":",
                             std::to_string(installer.bytes.size()),
                             ",\"sha256\":",
                             json_text(feed::sha256_hex(manifest_text(build))),
                             ",\"manifest_url\":",
                             json_text(build.manifest_url)});
  if (build.requirements) text += concat({",\"requirements\":", *build.requirements});
  if (build.release_notes) text += concat({",\"release_notes\":", *build.release_notes});
  if (build.published) text += concat({",\"published\":", std::to_string(*build.published)});
  text += "}";
  return text;
}

// The index of the builds, grouped by product in first-seen order.
inline std::string index_text(const std::vector<Build>& builds, std::int64_t created = kCreated,
                              std::int64_t expires = kExpires) {
  // The map sorts by id, so this list keeps the first-seen order. Quill for Windows, ledger, then
  // quill for macOS gives quill with two platforms, followed by ledger.
  std::vector<std::string> order;
  std::map<std::string, std::string> platforms;
  for (const Build& build : builds) {
    // Has to come before the operator[] below, which inserts the product and would make it look
    // already seen.
    if (!platforms.contains(build.product)) order.push_back(build.product);
    std::string& text = platforms[build.product];
    if (!text.empty()) text += ',';
    text += concat({json_text(build.platform), ":", entry_text(build)});
  }
  std::string text = concat({"{\"schema\":2,\"created\":", std::to_string(created),
                             ",\"expires\":", std::to_string(expires), ",\"products\":["});
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i > 0) text += ',';
    text += concat({"{\"id\":", json_text(order[i]), ",\"platforms\":{", platforms[order[i]], "}}"});
  }
  text += "]}";
  return text;
}

// The quill build for Windows: installer, licence, notes in both languages.
inline Build quill_build() {
  Build build;
  // The installer comes first, because entry_text describes the first file.
  build.files = {{"quill/1.4.2/Quill-1.4.2-x64.msi", "quill installer bytes"}, {"quill/LICENSE", "licence text"}};
  build.manifest_url = "quill/1.4.2/manifest.windows-x64.json";
  // Only the paths are given here; a test that reads the notes puts the documents on the server
  // itself.
  build.release_notes = R"({"en":"quill/1.4.2/notes.en.md","ar":"quill/1.4.2/notes.ar.md"})";
  // windows_machine meets all of these: 16'384 MB of memory, avx2 and a graphics adapter.
  build.requirements = R"({"ram_mb":4096,"cpu_features":["avx2"],"gpu":"recommended"})";
  // 10'000 seconds before kCreated, so the build is older than the index that lists it.
  build.published = 1'699'990'000;
  return build;
}

// A build of ledger for macOS only.
inline Build ledger_build() {
  // Requirements, notes and publishing time stay unset, so this build also covers an entry without
  // the optional keys. On windows_machine it is a listed product with no matching build.
  Build build;
  build.product = "ledger";
  build.platform = "macos-arm64";
  build.upstream_version = "0.9.0";
  build.revision = 1;
  build.machine_version = "0.9.1";
  build.files = {{"ledger/ledger-0.9.0.dmg", "ledger disk image"}};
  build.manifest_url = "ledger/manifest.json";
  return build;
}

// A loopback HTTPS server that answers with documents by path; any path can be changed, removed
// (404) or made to fail while the tests run.
class DocumentServer {
 public:
  DocumentServer() : server_(testsupport::Scheme::Https) {
    server_.on_any([this](const testsupport::Request& request) {
      // Requests can arrive while a test is changing the maps, so the lock is held until the
      // answer has been made.
      std::lock_guard lock(mutex_);
      // Looked up before the documents, so a failing path fails even when a document is stored for
      // it.
      const auto status = statuses_.find(request.path);
      if (status != statuses_.end()) return testsupport::text_answer("failed", status->second);
      const auto found = documents_.find(request.path);
      if (found == documents_.end()) return testsupport::text_answer("not found", 404);
      return testsupport::text_answer(found->second, 200, "application/octet-stream");
    });
  }
  // The handler reads the members below, which go before server_ does.
  ~DocumentServer() { server_.stop(); }

  void put(const std::string& path, std::string body) {
    std::lock_guard lock(mutex_);
    documents_[path] = std::move(body);
  }
  void remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    documents_.erase(path);
  }
  // The status stays for the life of the server: a later put() stores the body, but the path goes
  // on answering with this status.
  void fail(const std::string& path, int status) {
    std::lock_guard lock(mutex_);
    statuses_[path] = status;
  }
  std::string get(const std::string& path) {
    std::lock_guard lock(mutex_);
    return documents_[path];
  }

  std::string url(std::string_view path) const { return server_.url(path); }
  std::string base_url() const { return server_.base_url(); }
  const std::filesystem::path& ca_file() const { return server_.ca_file(); }
  testsupport::TestServer& server() { return server_; }

 private:
  testsupport::TestServer server_;
  std::mutex mutex_;
  std::map<std::string, std::string> documents_;
  std::map<std::string, int> statuses_;
};

// Publishes a signed channel on the server: index, signature, manifests, files and notes.
inline void publish_channel(DocumentServer& server, const testsupport::TestKey& key, const std::vector<Build>& builds,
                            std::int64_t created = kCreated, std::int64_t expires = kExpires) {
  // Built once and used for both the document and the signature, so the signed bytes are exactly
  // those served.
  const std::string index = index_text(builds, created, expires);
  server.put("/channel/beta/index.json", index);
  server.put("/channel/beta/index.json.sig", key.signature_file(index));
  for (const Build& build : builds) {
    // Urls in a Build have no leading slash, while the server looks paths up with one.
    server.put(concat({"/", build.manifest_url}), manifest_text(build));
    for (const BuildFile& file : build.files) server.put(concat({"/", file.url}), file.bytes);
  }
}

// A catalog product named by a channel source.
inline model::RepositoryProduct channel_product(std::string id, std::string index_url,
                                                std::string repository = "core") {
  model::RepositoryProduct product;
  product.id = std::move(id);
  // Copied from product.id, since the parameter has already been moved from.
  product.name = product.id;
  product.source.value = model::ProductSource::KesmarkChannel{std::move(index_url)};
  product.repo_id = std::move(repository);
  return product;
}

}  // namespace tolvane::native::testing
