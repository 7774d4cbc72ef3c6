/*
 * Prepares the log folder and hands a fresh file to the shared logger state. set_up_log_file runs
 * the steps in a fixed order: create the folder, copy files with the older name, shift the
 * generations, open the current file, and write out the buffered lines. The import has to precede
 * the rotation, so that an imported generation 0 moves on to 1 instead of being emptied by the
 * open. An error in any step up to the open ends the set-up with the logger state untouched.
 */
#include "logging_files.h"

#include <array>
#include <string>
#include <system_error>
#include <utility>

#include "platform/new_file.h"
#include "platform/path_text.h"

namespace tolvane::launcher {

namespace fs = std::filesystem;

namespace {

fs::path generation_name(const fs::path& folder, std::string_view stem, int n) {
  std::string name(stem);
  if (n != 0) {
    name.push_back('.');
    name.append(std::to_string(n));
  }
  name.append(".log");
  return folder / name;
}

Error file_error(const fs::path& path, const std::string& what) {
  return make_error(platform::path_text(path) + ": " + what);
}

Result<void> copy_bytes(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return file_error(from, "couldn't open it for reading");
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out) return file_error(to, "couldn't open it for writing");
  std::array<char, 8192> buffer{};
  // The last read usually comes up short and ends the loop, but its bytes still count: a
  // 10000-byte file gives 8192, then 1808 with end-of-file set. Hence only bad() is treated as a
  // read error.
  while (in) {
    in.read(buffer.data(), buffer.size());
    if (in.bad()) return file_error(from, "couldn't read it");
    out.write(buffer.data(), in.gcount());
    if (!out) return file_error(to, "couldn't write it");
  }
  // Closing writes out what the stream still buffers, so a full disk may show up only in the test
  // after it.
  out.close();
  if (!out) return file_error(to, "couldn't write it");
  return {};
}

// Moves `from` over `to`; a missing `from` is no error.
Result<void> move_generation(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(from, ec);
  // Tested before `ec`, because a missing file may set the error code too.
  if (status.type() == fs::file_type::not_found) return {};
  if (ec) return file_error(from, ec.message());
  fs::rename(from, to, ec);
  if (ec) return file_error(from, ec.message());
  return {};
}

}  // namespace

fs::path log_file_name(const fs::path& folder, int n) { return generation_name(folder, "tolvane", n); }

fs::path old_log_file_name(const fs::path& folder, int n) { return generation_name(folder, "brindle-launcher", n); }

Result<void> import_old_logs(const fs::path& folder) {
  const fs::path marker = folder / kLogMigrationMarker;
  std::error_code ec;
  const fs::file_status marker_status = fs::status(marker, ec);
  // If the marker's status can't be read, the import goes ahead.
  if (!ec && marker_status.type() != fs::file_type::not_found) return {};

  for (int n = 0; n <= 2; ++n) {
    const fs::path old = old_log_file_name(folder, n);
    const fs::file_status status = fs::symlink_status(old, ec);
    if (status.type() == fs::file_type::not_found) continue;
    if (ec) return file_error(old, ec.message());
    if (status.type() != fs::file_type::regular) continue;
    const fs::path target = log_file_name(folder, n);
    // Creating the file first claims the name: one that is already there comes back as Exists and
    // is skipped, not overwritten.
    Result<platform::NewFile> made = platform::create_new_file(target);
    if (!made) return file_error(target, made.error());
    if (*made == platform::NewFile::Exists) continue;
    if (Result<void> copied = copy_bytes(old, target); !copied) return copied;
  }

  Result<platform::NewFile> made = platform::create_new_file(marker);
  if (!made) return file_error(marker, made.error());
  if (*made == platform::NewFile::Exists) return {};
  std::ofstream out(marker, std::ios::binary | std::ios::trunc);
  out << kLogMigrationText;
  out.close();
  if (!out) return file_error(marker, "couldn't write it");
  return {};
}

Result<void> rotate_logs(const fs::path& folder) {
  // The older file must move first, or generation 0 would replace generation 1 before it was kept.
  // With C, B and A in generations 0, 1 and 2, the result is C in 1 and B in 2, and A is gone.
  if (Result<void> moved = move_generation(log_file_name(folder, 1), log_file_name(folder, 2)); !moved) return moved;
  return move_generation(log_file_name(folder, 0), log_file_name(folder, 1));
}

Result<std::unique_ptr<std::ofstream>> open_log_file(const fs::path& path) {
  auto file = std::make_unique<std::ofstream>();
  // Without a buffer every record reaches the file in the write that carries it.
  file->rdbuf()->pubsetbuf(nullptr, 0);
  // Opened only after the buffer is set, since a file stream may ignore that request once its file
  // is open.
  file->open(path, std::ios::binary | std::ios::trunc);
  if (!*file) return file_error(path, "couldn't open it for writing");
  return file;
}

Result<fs::path> set_up_log_file(LoggerState& state, const native::UserDirs& dirs) {
  const fs::path folder = native::logs_dir(dirs);
  const auto failed = [&folder](const std::string& error) {
    return make_error(platform::path_text(folder) + ": " + error);
  };
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return failed(ec.message());
  if (Result<void> imported = import_old_logs(folder); !imported) return failed(imported.error());
  if (Result<void> rotated = rotate_logs(folder); !rotated) return failed(rotated.error());
  const fs::path path = log_file_name(folder, 0);
  Result<std::unique_ptr<std::ofstream>> file = open_log_file(path);
  if (!file) return failed(file.error());

  // Held until the buffered lines are written, so that a new record from another thread can't land
  // in the file ahead of older ones.
  std::lock_guard lock(state.mutex);
  state.file = std::move(*file);
  std::vector<std::string> early = std::exchange(state.early_lines, {});
  for (const std::string& line : early) write_log_record(state, line);
  // The note follows the buffered lines because the dropped records came after them: the buffer
  // had filled up by then.
  if (state.dropped_lines != 0) {
    write_log_record(state, std::to_string(state.dropped_lines) +
                                " earlier log lines were dropped before the log file was opened\n");
    state.dropped_lines = 0;
  }
  return path;
}

}  // namespace tolvane::launcher
