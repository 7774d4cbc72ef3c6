/*
 * Names, reads and writes the files of the repository cache: one record per address and key pair,
 * and icons named by their digest. Reads are capped in size, and writes go to a sibling file first
 * that then takes the target's place. The leftover pattern is derived from the same path
 * functions, so it follows any change in the naming.
 */
#include "native/kes_backend/repository_cache_files.h"

#include <fstream>
#include <system_error>

#include "base/ascii.h"
#include "feed/digest.h"
#include "model/json.h"
#include "platform/durable_file.h"
#include "platform/path_text.h"
#include "store/file_replace.h"

namespace tolvane::native {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSiblingEnding = ".new";

}  // namespace

fs::path repositories_dir(const fs::path& data_root) { return data_root / "repositories"; }

// The newline keeps the two parts apart: without it, "ab" with "c" and "a" with "bc" would share a
// record. Editing the address or the key therefore leads to another folder, and the old copy is no
// longer found.
fs::path repository_cache_path(const fs::path& data_root, std::string_view url, std::string_view public_key) {
  std::string identity(url);
  identity += '\n';
  identity += public_key;
  return repositories_dir(data_root) / feed::sha256_hex(identity) / "repository.json";
}

fs::path repository_icon_path(const fs::path& data_root, const model::RepositoryIcon& icon) {
  std::string name = icon.sha256;
  // Hex digits may come in either case; lowering them gives one digest one file name.
  for (char& c : name) c = lower_ascii(c);
  const std::string_view url = icon.url;
  const bool png = ends_with_ignoring_ascii_case(url, ".png");
  name += png ? ".png" : ".svg";
  return repositories_dir(data_root) / "icons" / name;
}

// None stands for a missing, unreadable or oversized file alike. A file of exactly `cap` bytes is
// still accepted.
std::optional<std::string> read_file_capped(const fs::path& path, std::uint64_t cap) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > cap) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Read to the end, not just the size taken before: a file that grew past the cap since then
  // is refused too.
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(size));
  char block[65536];
  while (in) {
    in.read(block, sizeof block);
    // The last read usually comes up short and ends the loop, so its bytes are added before the
    // stream is tested again: 70000 bytes arrive as 65536 and then 4464.
    bytes.append(block, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > cap) return std::nullopt;
  }
  // Reaching the end sets the eof and fail bits too, so only `bad` tells a real read error.
  if (in.bad()) return std::nullopt;
  return bytes;
}

Result<void> write_cache_file(const fs::path& path, std::string_view bytes) {
  const fs::path parent = path.parent_path();
  if (parent.empty() || !path.has_filename()) return make_error("Invalid repository cache");

  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return make_error("Cannot create repository cache");

  const fs::path sibling = unique_sibling(path, kSiblingEnding);
  if (!platform::write_new_file(sibling, bytes)) return make_error("Cannot save repository cache");

  // The rename replaces a file in one step; anything else in the target's place stays.
  const fs::file_status target = fs::symlink_status(path, ec);
  // `symlink_status` doesn't follow links, so a link in the target's place is refused like a
  // directory. A missing target goes on to the rename.
  if (fs::exists(target) && !fs::is_regular_file(target)) {
    fs::remove(sibling, ec);
    return make_error("Cannot replace repository cache");
  }
  if (!replace_file(sibling, path)) {
    fs::remove(sibling, ec);
    return make_error("Cannot commit repository cache");
  }
  return {};
}

TemporaryPattern repository_cache_temporaries(const fs::path& data_root) {
  // Only the folder name is taken from this path, so an empty icon will do.
  const fs::path icons = repository_icon_path(data_root, {}).parent_path().filename();
  const std::string document = platform::path_text(repository_cache_path(data_root, "", "").stem());
  return {repositories_dir(data_root), std::string(kSiblingEnding), true,
          [icons, document](const fs::path& where, std::string_view stem) {
            return where.filename() == icons || stem == document;
          }};
}

// A record without a body gives none; one without a signature is still valid and leaves that field
// empty.
std::optional<model::Cached> parse_cached(std::string_view text) {
  Result<model::JsonValue> document = model::parse_json(text);
  if (!document) return std::nullopt;
  model::Cached cached;
  const Result<void> read = model::read_json_record(
      *document, {model::json_required("body", cached.body), model::json_optional("signature", cached.signature)});
  if (!read) return std::nullopt;
  return cached;
}

}  // namespace tolvane::native
