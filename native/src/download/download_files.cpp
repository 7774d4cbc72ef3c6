// The partial file, the file digest helpers and the clean-up of the downloads folder.
#include <array>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <thread>

#include "base/ascii.h"
#include "base/utf8.h"
#include "download/download_detail.h"
#include "download/sha256_stream.h"
#include "native/download/download.h"
#include "platform/log.h"

namespace tolvane::native {

namespace fs = std::filesystem;

std::string errno_text(int error) { return std::generic_category().message(error); }

void DownloadClock::sleep_for(std::chrono::milliseconds duration) const { std::this_thread::sleep_for(duration); }

// Puts the expected size into the name and keeps the file beside the target: setup.msi with 123
// expected bytes gives setup.msi.123.part. A partial left from a different expected size therefore
// has another name and is not picked up. The pattern must stay in step with is_well_named_partial,
// which decides what the clean-up keeps.
fs::path partial_path(const fs::path& target, std::uint64_t expected_size) {
  std::string suffix(1, '.');
  suffix += std::to_string(expected_size);
  suffix += ".part";
  fs::path name = target.filename();
  name += suffix;
  return target.parent_path() / name;
}

std::optional<std::uint64_t> partial_download_size(const fs::path& target, std::uint64_t expected_size) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(partial_path(target, expected_size), ec);
  // An empty partial counts the same as a missing or unreadable one, so a returned size is always
  // above zero.
  if (ec || size == 0) return std::nullopt;
  return static_cast<std::uint64_t>(size);
}

Result<void> discard_download(const fs::path& target, std::uint64_t expected_size) {
  std::error_code ec;
  fs::remove(partial_path(target, expected_size), ec);
  // fs::remove does not treat a missing file as an error, so discarding when nothing is there
  // succeeds.
  ec.clear();
  fs::remove(target, ec);
  if (ec) return make_error("couldn't remove " + platform::path_text(target) + " (" + ec.message() + ")");
  return {};
}

Result<std::string> sha256_file_hex(const fs::path& path) {
  // Cleared first so that a value left by an earlier call cannot appear in the messages below; a
  // stream need not set errno, hence the fallbacks.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return make_error("couldn't read " + platform::path_text(path) + " (" + errno_text(errno ? errno : ENOENT) + ")");
  Sha256Stream digest;
  std::array<char, 8 * 1024> buffer{};
  while (in) {
    in.read(buffer.data(), buffer.size());
    // The last read usually comes up short and fails the stream, yet its bytes are in the buffer.
    // Hashing gcount() bytes before the loop tests the stream again keeps that tail.
    digest.update(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
  }
  // Reaching the end of the file sets eofbit and failbit only; badbit is what tells a real read
  // error apart.
  if (in.bad())
    return make_error("couldn't read " + platform::path_text(path) + " (" + errno_text(errno ? errno : EIO) + ")");
  return digest.finish_hex();
}

// The comparison is exact text, so expected_hex must be lower-case as finish_hex writes it. An
// unreadable file counts as no match.
bool file_matches_sha256(const fs::path& path, std::string_view expected_hex) {
  const Result<std::string> digest = sha256_file_hex(path);
  return digest.ok() && *digest == expected_hex;
}

namespace {

bool is_partial_name(std::string_view name) { return name.size() >= 5 && name.ends_with(".part"); }

// "setup.msi.123.part": a "." inside the stem and decimal digits after its last ".".
bool is_well_named_partial(std::string_view name) {
  // Relies on is_partial_name having passed: with fewer than five characters the subtraction would
  // wrap round.
  const std::string_view stem = name.substr(0, name.size() - 5);
  const std::size_t dot = stem.rfind('.');
  return dot != std::string_view::npos && is_ascii_digits(stem.substr(dot + 1));
}

}  // namespace

void prune_stale_downloads(const fs::path& folder, std::chrono::seconds partial_age_limit,
                           std::chrono::seconds other_age_limit) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  // Taken from the file system's own clock, because last_write_time values can only be compared
  // with that one.
  const fs::file_time_type now = fs::file_time_type::clock::now();
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::directory_entry& entry = *it;
    std::error_code entry_ec;
    const fs::file_status status = entry.symlink_status(entry_ec);
    // The status is that of the entry itself, not of a link's destination, so links are recognised
    // and left alone along with folders.
    if (entry_ec || fs::is_directory(status) || fs::is_symlink(status)) continue;
    const fs::file_time_type modified = entry.last_write_time(entry_ec);
    if (entry_ec || modified > now) continue;
    const auto age = now - modified;
    // Anything changed within the last minute stays, whatever the limits say, since it may still
    // be in the middle of being written.
    if (age < std::chrono::seconds(60)) continue;

    const std::string name = platform::path_text(entry.path().filename());
    bool remove = false;
    if (is_partial_name(name)) {
      // A badly named partial such as setup.msi.part goes without waiting for partial_age_limit,
      // as partial_path never produces such a name.
      remove = !is_well_named_partial(name) || age > partial_age_limit;
    } else {
      remove = age > other_age_limit;
    }
    if (!remove) continue;
    platform::log(platform::LogLevel::Info, kHttpLogTarget,
                  "removing stale download " + platform::path_text(entry.path()));
    fs::remove(entry.path(), entry_ec);
  }
}

}  // namespace tolvane::native
