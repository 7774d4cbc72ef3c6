/*
 * Appends a download to its file while a second thread computes the SHA-256 of the same bytes. The
 * calling thread fills a block, writes it to the file, queues it for hashing and takes a free one;
 * the hashing thread returns each block once it is digested. When appending, the hashing thread
 * first reads back the bytes already in the file, so the digest covers the file from its start.
 * The calls go open, write as often as needed, flush, then finish, which joins the thread before
 * reading its result.
 */
#include <array>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "download/download_detail.h"
#include "download/sha256_stream.h"
#include "platform/thread.h"

namespace tolvane::native {

namespace {

// Small blocks stay in the processor's cache between the copy in, the write and the digest.
constexpr std::size_t kBlockSize = 64 * 1024;
// Blocks in flight between the writer and the hashing thread; bounds memory at 1 MiB.
constexpr std::size_t kBlocks = 16;

constexpr std::string_view kHasherStopped = "the checksum of the download stopped (an internal error)";

// Callers set errno to 0 before the stream operation; the fallback covers a failure that left it
// untouched.
std::string last_system_error(int fallback) { return errno_text(errno != 0 ? errno : fallback); }

}  // namespace

// The mutex guards free_blocks, queued, closing and hasher_stopped. The file, failed and current
// belong to the calling thread alone. A block is in one place at a time: current, queued, being
// hashed or free, so its contents need no lock.
struct PartialWriter::Impl {
  std::ofstream file;
  bool failed = false;

  std::mutex mutex;
  std::condition_variable changed;
  std::array<std::string, kBlocks> blocks;
  std::vector<std::string*> free_blocks;
  std::deque<std::string*> queued;
  bool closing = false;
  // Set when the hashing thread ended by a panic: no block comes back any more.
  bool hasher_stopped = false;
  std::string* current = nullptr;

  // Owned by the hashing thread until it ends.
  Sha256Stream digest;
  std::uint64_t hashed = 0;
  bool prefix_ok = true;
  PartialWriter::HashWatch watch;
  std::thread hasher;

  // A free block; none once the hashing thread has stopped.
  std::string* acquire() {
    std::unique_lock lock(mutex);
    // With every other block queued or being hashed, the calling thread waits here, which holds a
    // fast download to the speed of the hashing. Testing hasher_stopped keeps it from waiting for
    // a block that will never return.
    changed.wait(lock, [this] { return !free_blocks.empty() || hasher_stopped; });
    if (hasher_stopped) return nullptr;
    std::string* block = free_blocks.back();
    free_blocks.pop_back();
    block->clear();
    return block;
  }

  void submit(std::string* block) {
    {
      std::lock_guard lock(mutex);
      queued.push_back(block);
    }
    changed.notify_all();
  }

  void hash_prefix(const std::filesystem::path& path, std::uint64_t length) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(kBlockSize);
    while (in && hashed < length) {
      // Capped at the bytes still missing from the prefix, because the calling thread may already
      // be appending to the same file and those bytes arrive through the queue. A prefix of 100000
      // is read as 65536 and then 34464 bytes.
      const auto want = static_cast<std::streamsize>(std::min<std::uint64_t>(buffer.size(), length - hashed));
      in.read(buffer.data(), want);
      hash(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
      hashed += static_cast<std::uint64_t>(in.gcount());
    }
    // A file shorter than the prefix, or one that can't be read, makes finish return none. A
    // length of 0 passes without reading anything.
    prefix_ok = hashed == length;
  }

  void hash_blocks() {
    while (true) {
      std::string* block = nullptr;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return closing || !queued.empty(); });
        // Closing alone does not end the loop: the queue is emptied first, so submitted blocks
        // still reach the digest.
        if (queued.empty()) return;
        block = queued.front();
        queued.pop_front();
      }
      hash(*block);
      // Counted before the block goes back to the free list, where acquire may clear it at once.
      hashed += block->size();
      {
        std::lock_guard lock(mutex);
        free_blocks.push_back(block);
      }
      changed.notify_all();
    }
  }

  void hash(std::string_view piece) {
    if (watch) watch(piece);
    digest.update(piece);
  }

  void run_hasher(const std::filesystem::path& path, std::uint64_t prefix) {
    const bool ended = platform::run_guarded(
        [&] {
          hash_prefix(path, prefix);
          hash_blocks();
        },
        kHttpLogTarget);
    if (ended) return;
    {
      std::lock_guard lock(mutex);
      hasher_stopped = true;
    }
    // Wakes the calling thread if it is waiting in acquire.
    changed.notify_all();
  }

  bool stopped() {
    std::lock_guard lock(mutex);
    return hasher_stopped;
  }

  void stop_hasher() {
    // Lets finish and the destructor both call this, and covers an open that failed before the
    // thread started.
    if (!hasher.joinable()) return;
    {
      std::lock_guard lock(mutex);
      closing = true;
    }
    changed.notify_all();
    hasher.join();
  }

  Result<void> commit_current() {
    if (current->empty()) return {};
    errno = 0;
    file.write(current->data(), static_cast<std::streamsize>(current->size()));
    if (!file) {
      // Keeps later calls away from the stream, and the block is not queued, so the digest never
      // covers bytes whose write was reported as failed.
      failed = true;
      return make_error(last_system_error(EIO));
    }
    submit(current);
    current = acquire();
    if (current == nullptr) {
      // current is now null, and failed is what stops write, flush and finish from using it.
      failed = true;
      return make_error(std::string(kHasherStopped));
    }
    return {};
  }
};

PartialWriter::PartialWriter() : impl_(std::make_unique<Impl>()) {}

// The thread must be joined before Impl goes: it uses Impl's members, and destroying a joinable
// std::thread ends the program.
PartialWriter::~PartialWriter() { impl_->stop_hasher(); }

Result<std::unique_ptr<PartialWriter>> PartialWriter::open(const std::filesystem::path& path, bool append,
                                                           std::uint64_t offset, HashWatch watch) {
  std::unique_ptr<PartialWriter> writer(new PartialWriter());
  Impl& impl = *writer->impl_;
  errno = 0;
  impl.file.open(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  if (!impl.file) return make_error(last_system_error(EACCES));
  for (std::string& block : impl.blocks) {
    block.reserve(kBlockSize);
    impl.free_blocks.push_back(&block);
  }
  // Does not wait, since all blocks are free and the thread has not started. The same goes for
  // setting watch without the lock.
  impl.current = impl.acquire();
  impl.watch = std::move(watch);
  const std::uint64_t prefix = append ? offset : 0;
  // The reference stays valid because Impl lives on the heap and does not move when the writer is
  // handed to the caller; the path is copied since the caller's may be gone sooner.
  impl.hasher = std::thread([&impl, path, prefix] { impl.run_hasher(path, prefix); });
  return writer;
}

// Given 100000 bytes and an empty block, it commits 65536 and keeps 34464 buffered until more
// arrive or flush is called. After an error, part of the bytes may already have been taken.
Result<void> PartialWriter::write(std::string_view bytes) {
  Impl& impl = *impl_;
  if (impl.stopped()) return make_error(std::string(kHasherStopped));
  if (impl.failed) return make_error(errno_text(EIO));
  while (!bytes.empty()) {
    const std::size_t room = kBlockSize - impl.current->size();
    const std::size_t take = std::min(room, bytes.size());
    impl.current->append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (impl.current->size() == kBlockSize) {
      if (Result<void> committed = impl.commit_current(); !committed) return committed;
    }
  }
  return {};
}

Result<void> PartialWriter::flush() {
  Impl& impl = *impl_;
  if (impl.stopped()) return make_error(std::string(kHasherStopped));
  if (impl.failed) return make_error(errno_text(EIO));
  // Sends the last, partly filled block on its way; finish gives no digest while current still
  // holds bytes.
  if (Result<void> committed = impl.commit_current(); !committed) return committed;
  errno = 0;
  impl.file.flush();
  if (!impl.file) {
    impl.failed = true;
    return make_error(last_system_error(EIO));
  }
  return {};
}

std::optional<PartialWriter::Digest> PartialWriter::finish() {
  Impl& impl = *impl_;
  // Joining first makes digest, hashed and prefix_ok readable without the lock. No write may
  // follow, as no thread is left to return blocks.
  impl.stop_hasher();
  impl.file.close();
  if (impl.failed || impl.hasher_stopped || !impl.prefix_ok || !impl.current->empty()) return std::nullopt;
  return Digest{impl.digest.finish_hex(), impl.hashed};
}

}  // namespace tolvane::native
