#pragma once
// Test helpers: whole-file writes and reads, and SHA-256.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "feed/digest.h"

namespace tolvane::native::test_files {

// Writes `bytes` to the file `name` in `dir` and returns its path.
inline std::filesystem::path write_file(const std::filesystem::path& dir, const std::string& name,
                                        std::string_view bytes) {
  const std::filesystem::path file = dir / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

// The file's bytes; a file that cannot be opened fails the test, so that a wrong path never
// compares as an empty file.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) ADD_FAILURE() << "cannot open " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file's bytes, or "" while the file does not exist (yet).
inline std::string read_file_if_present(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lower-case hexadecimal SHA-256 of the bytes.
inline std::string sha256_hex(std::string_view bytes) { return feed::sha256_hex(bytes); }

}  // namespace tolvane::native::test_files
