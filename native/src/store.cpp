/*
 * Reads and writes the launcher's files: the install manifest and the release cache. Writes go to
 * a temporary file that is then renamed over the target, so a failed write leaves the old content
 * in place. Loading gives an empty result instead of an error; for the manifest it also logs a
 * warning and first puts the unusable bytes aside, since the next save would replace them. Both
 * loaders read through read_whole_file, whose outcome tells a missing file from an unreadable one
 * and from something that isn't a file.
 */
#include "native/store.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "native/json.h"
#include "native/records.h"
#include "platform/log.h"

namespace tolvane::native {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = "brindle_launcher_native::store";
// How many kept copies of unusable manifests may pile up beside it.
constexpr int kMaxKeptCopies = 100;

// The text of a path for messages: as it is when it is valid Unicode, else with replacement characters.
template <typename Path>
std::string display_path(const Path& path) {
  // Narrow paths are bytes and wide ones UTF-16. The function is a template so that the branch for
  // the other kind of path isn't compiled.
  if constexpr (sizeof(typename Path::value_type) == 1) {
    return to_valid_utf8(path.native());
  } else {
    // UTF-16 with possibly unpaired surrogates.
    std::string out;
    const auto& units = path.native();
    // Appends one code point as UTF-8: the lead byte marks the length and each byte after it
    // carries six bits. U+00E9 becomes C3 A9.
    const auto append = [&out](char32_t c) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    };
    for (std::size_t i = 0; i < units.size(); ++i) {
      const char32_t unit = static_cast<char16_t>(units[i]);
      // A high surrogate at the very end has no partner to look at and falls through to the
      // replacement below.
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size()) {
        const char32_t next = static_cast<char16_t>(units[i + 1]);
        if (next >= 0xDC00 && next <= 0xDFFF) {
          // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
          // U+1F600.
          append(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
          // Skips the low half, which was used up with the high one.
          ++i;
          continue;
        }
      }
      append(unit >= 0xD800 && unit <= 0xDFFF ? U'\uFFFD' : unit);
    }
    return out;
  }
}

std::string errno_text(int error) { return std::generic_category().message(error); }

// The result of reading a file; bytes is filled only for Read, so the outcome has to be checked
// first.
struct FileRead {
  enum class Outcome { Missing, NotAFile, Unreadable, Read };
  Outcome outcome = Outcome::Missing;
  std::string bytes;
  std::string error;  // for NotAFile and Unreadable
};

FileRead read_whole_file(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // Tested before ec, because a missing file can set ec as well and must not count as unreadable.
  if (status.type() == fs::file_type::not_found) return {};
  if (ec) return {FileRead::Outcome::Unreadable, {}, ec.message()};
  if (status.type() != fs::file_type::regular) return {FileRead::Outcome::NotAFile, {}, "not a file"};
  // Cleared so that a leftover value from an earlier call isn't reported as the reason.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return {FileRead::Outcome::Unreadable, {}, errno_text(errno)};
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Reaching the end of the file doesn't set bad; a read error does, and then the partial bytes
  // are dropped.
  if (in.bad()) return {FileRead::Outcome::Unreadable, {}, errno_text(errno)};
  return {FileRead::Outcome::Read, std::move(bytes), {}};
}

bool only_white_space(std::string_view bytes) {
  // Empty text counts as white space too.
  return bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

fs::path kept_copy_name(const fs::path& path, int number) {
  fs::path name = path;
  // Appends to the file name without a separator: "installed.json" gives "installed.json.bad" for
  // 1 and "installed.json.bad.2" for 2.
  name += number == 1 ? ".bad" : ".bad." + std::to_string(number);
  return name;
}

// Keeps the bytes of an unusable manifest beside it: in "installed.json.bad", or the first free
// numbered name when that one holds something else. A copy with the same bytes is enough.
std::string keep_copy(const fs::path& path, std::string_view bytes) {
  for (int number = 1; number <= kMaxKeptCopies; ++number) {
    const fs::path candidate = kept_copy_name(path, number);
    const FileRead existing = read_whole_file(candidate);
    // Starting again with the same damaged manifest finds this copy and doesn't add another.
    if (existing.outcome == FileRead::Outcome::Read && existing.bytes == bytes) {
      return "a copy is kept as " + display_path(candidate);
    }
    // Other bytes, a folder or an unreadable file all keep their name, and the next number is
    // tried.
    if (existing.outcome != FileRead::Outcome::Missing) continue;
    // A failed write ends the search instead of going on to the next number.
    if (Result<void> written = write_atomic(candidate, bytes); !written) {
      return "couldn't keep a copy (" + written.error() + ")";
    }
    return "kept a copy as " + display_path(candidate);
  }
  return "couldn't keep a copy (too many kept copies)";
}

// Moves an unreadable manifest aside under the first free kept-copy name.
std::string move_aside(const fs::path& path) {
  for (int number = 1; number <= kMaxKeptCopies; ++number) {
    const fs::path candidate = kept_copy_name(path, number);
    std::error_code ec;
    // Looks at the name itself and not through a link, so a dangling link counts as taken and
    // isn't replaced by the rename. A name whose state can't be told is passed over as well.
    if (fs::symlink_status(candidate, ec).type() != fs::file_type::not_found) continue;
    // A rename needs no access to the content, which is what couldn't be read.
    fs::rename(path, candidate, ec);
    if (ec) return "couldn't move it aside (" + ec.message() + ")";
    return "moved it to " + display_path(candidate);
  }
  return "couldn't move it aside (too many kept copies)";
}

}  // namespace

Result<void> write_atomic(const fs::path& target, std::string_view bytes) {
  const fs::path parent = target.parent_path();
  // A bare file name such as "installed.json" has no parent path and is refused.
  if (!target.has_filename() || parent.empty()) return make_error("no parent folder");

  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return make_error("couldn't create " + display_path(parent) + " (" + ec.message() + ")");

  fs::path temporary = target;
  // Stays in the target's folder, so that the rename doesn't cross file systems: "installed.json"
  // is written as "installed.tmp".
  temporary.replace_extension("tmp");
  {
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last buffered bytes, so a full disk may show up only here; it has to
    // come before the check and the rename.
    if (out) out.close();
    if (!out) {
      // The stream can fail without setting errno, and a general I/O error is reported then.
      const int error = errno != 0 ? errno : EIO;
      return make_error("couldn't write " + display_path(temporary) + " (" + errno_text(error) + ")");
    }
  }

  // Up to this point the target still has its old content.
  fs::rename(temporary, target, ec);
  if (ec) return make_error("couldn't replace " + display_path(target) + " (" + ec.message() + ")");
  return {};
}

Manifest load_manifest(const fs::path& path) {
  const FileRead file = read_whole_file(path);
  // No manifest yet is the normal first start and isn't logged.
  if (file.outcome == FileRead::Outcome::Missing) return {};
  if (file.outcome != FileRead::Outcome::Read) {
    // Reading it as empty means the next save replaces it: move the old records out of the way.
    // Something that is not a file is left alone (a save cannot replace it either).
    const std::string kept = file.outcome == FileRead::Outcome::Unreadable ? move_aside(path) : "left it in place";
    platform::log(platform::LogLevel::Warn, kLogTarget,
                  "couldn't read the install records in " + display_path(path) + " (" + file.error +
                      "); starting without them; " + kept);
    return {};
  }
  Result<Manifest> manifest = parse_manifest(file.bytes);
  if (manifest) return std::move(manifest).value();
  std::string message =
      "couldn't read the install records in " + display_path(path) + " (" + manifest.error() + "); starting without them";
  // The unusable file itself stays in place until the next save, so its bytes are copied first. A
  // blank file has nothing worth keeping.
  if (!only_white_space(file.bytes)) message += "; " + keep_copy(path, file.bytes);
  platform::log(platform::LogLevel::Warn, kLogTarget, message);
  return {};
}

Result<void> save_manifest(const Manifest& manifest, const fs::path& path) {
  Result<std::string> bytes = serialize_manifest(manifest);
  // Serializing comes first, so a failure here doesn't touch the file on disk.
  if (!bytes) return make_error(bytes.error());
  return write_atomic(path, *bytes);
}

std::map<std::string, Entry> load_release_cache_file(const fs::path& path) {
  const FileRead file = read_whole_file(path);
  // Any trouble with the cache gives an empty map without a message; its content can be fetched
  // again.
  if (file.outcome != FileRead::Outcome::Read) return {};
  Result<CacheFile> cache = parse_cache_file(file.bytes);
  if (!cache) return {};
  return std::move(cache->entries);
}

}  // namespace tolvane::native
