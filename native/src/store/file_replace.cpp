/*
 * Names temporary files so that writers don't collide, recognizes those names again, and renames a
 * finished file over its target with retries. The unique part is a random number for the process
 * followed by a counter shared by its threads. The accepted lengths have to match what
 * unique_token produces, or leftover files would no longer be recognized.
 */
#include "store/file_replace.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "platform/durable_file.h"

namespace tolvane::native {

namespace {

// 50 attempts have 49 pauses of 10 ms between them, about 490 ms in all.
constexpr int kRenameAttempts = 50;
constexpr std::chrono::milliseconds kRenamePause{10};
constexpr std::size_t kShortestUnique = 17;  // 16 digits of the process part, at least one of the counter
// Both parts are 64-bit numbers, at most 16 hexadecimal digits each.
constexpr std::size_t kLongestUnique = 32;

// 16 digits that tell this process from others (with overwhelming odds), then a counter that
// tells this process's writers apart.
std::string unique_token() {
  // Drawn once, on first use; the language makes this initialization run once even with several
  // threads.
  static const std::uint64_t process_part = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }();
  static std::atomic<std::uint64_t> counter{0};
  char text[40];
  // The zero padding fixes the first part at 16 digits; without it, different pairs of numbers
  // could give the same text. The longest result is 32 digits and the terminator, which fits.
  std::snprintf(text, sizeof text, "%016llx%llx", static_cast<unsigned long long>(process_part),
                static_cast<unsigned long long>(counter.fetch_add(1)));
  return text;
}

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::filesystem::path unique_sibling(const std::filesystem::path& target, std::string_view ending) {
  // The target's extension is dropped: "installed.json" becomes "installed.", the unique digits
  // and the ending.
  std::filesystem::path sibling = target.parent_path() / target.stem();
  sibling += ".";
  sibling += unique_token();
  sibling += std::string(ending);
  return sibling;
}

std::optional<std::string_view> unique_sibling_stem(std::string_view name, std::string_view ending) {
  if (!name.ends_with(ending)) return std::nullopt;
  name.remove_suffix(ending.size());
  // The unique part has no dot, so the last one separates it even when the stem has dots of its
  // own.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view unique = name.substr(dot + 1);
  if (unique.size() < kShortestUnique || unique.size() > kLongestUnique) return std::nullopt;
  for (const char c : unique) {
    if (!is_lower_hex(c)) return std::nullopt;
  }
  // The result points into the caller's text and is valid only as long as that is.
  return name.substr(0, dot);
}

Result<void> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (int attempt = 1;; ++attempt) {
    Result<void> replaced = platform::rename_over(from, to);
    // The last attempt returns its error at once, without another pause.
    if (replaced || attempt == kRenameAttempts) return replaced;
    std::this_thread::sleep_for(kRenamePause);
  }
}

}  // namespace tolvane::native
