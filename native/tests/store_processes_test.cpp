// State files written by several processes at once, as when a second launcher starts before the
// single-instance link exists or the self-update restarts the launcher: two writer processes
// rewrite one file and are killed at random moments while this process reads it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "native/kes_backend/repository_cache_files.h"
#include "native/store/store.h"
#include "platform/known_folders.h"
#include "platform/process.h"
#include "store_writer_content.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path writer_program() {
  const Result<fs::path> self = platform::executable_path();
  EXPECT_TRUE(self) << self.error();
  fs::path program = self->parent_path() / "store_writer_child";
  if (self->extension() == ".exe") program += ".exe";
  return program;
}

// Every content a whole write can leave.
std::set<std::string> whole_contents(const std::string& initial) {
  std::set<std::string> contents{initial};
  for (const char letter : {'a', 'b'}) {
    for (unsigned which = 0; which < 3; ++which) contents.insert(store_writer_content(letter, which));
  }
  return contents;
}

// The file's bytes; on Windows an open fails while a rename replaces the file, so it is asked
// again for a while. None when it never opens.
std::optional<std::string> read_settled(const fs::path& path) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (std::optional<std::string> bytes = read_file_capped(path, 1 << 20)) return bytes;
    std::this_thread::sleep_for(5ms);
  }
  return std::nullopt;
}

std::string describe(const std::string& bytes) {
  if (bytes.empty()) return "an empty file";
  return std::to_string(bytes.size()) + " bytes starting with '" + bytes.substr(0, 1) + "'";
}

TEST(StoreProcesses, KilledWritersLeaveTheOldOrTheNewWholeFile) {
  testsupport::TempDir dir;
  const fs::path target = dir / "data" / "installed.json";
  const std::string initial = "{\"apps\":{}}";
  ASSERT_TRUE(write_atomic(target, initial));
  const std::set<std::string> whole = whole_contents(initial);

  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::vector<std::string> bad;  // only the reader thread writes it until it is joined
  std::thread reader([&] {
    while (!done) {
      const std::optional<std::string> bytes = read_settled(target);
      ++reads;
      if (!bytes) {
        bad.push_back("no read");
      } else if (!whole.contains(*bytes)) {
        bad.push_back(describe(*bytes));
      }
    }
  });

  std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> lifetime_ms(30, 400);
  std::vector<std::string> after_kills;
  for (int round = 0; round < 24; ++round) {
    std::vector<std::thread> writers;
    for (const char* letter : {"a", "b"}) {
      platform::Command command;
      command.program = writer_program();
      command.args = {target.string(), letter};
      command.error_output = platform::OutputMode::Capture;
      const auto lifetime = std::chrono::milliseconds(lifetime_ms(random));
      writers.emplace_back([command, lifetime] {
        const Result<platform::ProcessOutcome> outcome = platform::run_process(command, lifetime);
        ASSERT_TRUE(outcome) << outcome.error();
        EXPECT_TRUE(outcome->timed_out) << "the writer ended by itself: " << outcome->error_output;
      });
    }
    for (std::thread& writer : writers) writer.join();
    // Both writers are dead: what they left must be whole.
    const std::optional<std::string> left = read_settled(target);
    if (!left || !whole.contains(*left)) after_kills.push_back(left ? describe(*left) : "no read");
  }
  done = true;
  reader.join();

  EXPECT_GT(reads.load(), 24);
  EXPECT_TRUE(bad.empty()) << bad.size() << " of " << reads.load() << " reads were torn, first " << bad.front();
  EXPECT_TRUE(after_kills.empty()) << after_kills.size() << " rounds left a torn file, first " << after_kills.front();
}

}  // namespace
}  // namespace tolvane::native
