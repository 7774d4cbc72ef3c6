// The worker program that the worker process tests start. It serves requests through
// serve_worker_requests; each request is a word, then ':' and its argument, and says what to do:
//   who               replies "<process id> <a number fixed at its start>": which child answered
//   echo:BYTES        replies BYTES
//   big:N             replies N bytes of a pattern (byte i is (i * 7 + 3) % 251)
//   spin              spins on the CPU forever
//   spin-after:PATH   creates the file PATH, then spins forever
//   touch:MB          allocates and touches MB mebibytes, one at a time, then replies "touched"
//   alloc:MB          allocates MB mebibytes at once, touches them, then replies "touched"
//   abort             aborts
//   null              writes through a null pointer
//   exit              ends with code 3 without replying
//   sleep             sleeps forever
//   cut-short         writes a frame header for 100 bytes, then 10 bytes, and ends with 0
//   too-long          writes a frame header for 2^40 bytes, then sleeps forever
//   trailing          writes a whole frame and bytes after it, then sleeps forever
//   deafen            replies "deaf", then sleeps forever without reading another request
// The frame is an 8-byte little-endian length, then that many bytes.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/worker_process.h"

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

// The reply pipe as it was before serve_worker_requests moved it aside, for the requests that
// break the protocol on purpose.
int raw_replies = -1;

void write_raw(const std::string& bytes) {
#ifdef _WIN32
  _write(raw_replies, bytes.data(), static_cast<unsigned>(bytes.size()));
#else
  const ssize_t ignored = write(raw_replies, bytes.data(), bytes.size());
  (void)ignored;
#endif
}

std::string header(std::uint64_t length) {
  std::string out(8, '\0');
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(length >> (8 * i));
  return out;
}

[[noreturn]] void sleep_forever() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

[[noreturn]] void spin() {
  volatile std::uint64_t counter = 0;
  for (;;) counter = counter + 1;
}

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::uint64_t process_id() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<std::uint64_t>(getpid());
#endif
}

const std::string kIdentity =
    std::to_string(process_id()) + " " + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());

Bytes touch(std::size_t mebibytes, bool at_once) {
  constexpr std::size_t kMiB = 1 << 20;
  static std::vector<char*> kept;  // held until the process ends
  if (at_once) {
    char* block = new char[mebibytes * kMiB];
    for (std::size_t i = 0; i < mebibytes * kMiB; i += 4096) block[i] = 1;
    kept.push_back(block);
  } else {
    for (std::size_t m = 0; m < mebibytes; ++m) {
      char* block = new char[kMiB];
      for (std::size_t i = 0; i < kMiB; i += 4096) block[i] = 1;
      kept.push_back(block);
    }
  }
  return text("touched");
}

Bytes answer(std::span<const std::uint8_t> request) {
  const std::string_view all(reinterpret_cast<const char*>(request.data()), request.size());
  const std::size_t colon = all.find(':');
  const std::string_view word = all.substr(0, colon);
  const std::string_view argument = colon == std::string_view::npos ? std::string_view() : all.substr(colon + 1);
  if (word == "who") return text(kIdentity);
  if (word == "echo") return text(argument);
  if (word == "big") {
    Bytes out(std::stoull(std::string(argument)));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>((i * 7 + 3) % 251);
    return out;
  }
  if (word == "spin") spin();
  if (word == "spin-after") {
    std::ofstream(std::string(argument)) << "spinning";
    spin();
  }
  if (word == "touch") return touch(std::stoul(std::string(argument)), false);
  if (word == "alloc") return touch(std::stoul(std::string(argument)), true);
  if (word == "abort") std::abort();
  if (word == "null") {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
  if (word == "exit") std::_Exit(3);
  if (word == "sleep") sleep_forever();
  if (word == "cut-short") {
    write_raw(header(100) + std::string(10, 'x'));
    std::_Exit(0);
  }
  if (word == "too-long") {
    write_raw(header(std::uint64_t{1} << 40));
    sleep_forever();
  }
  if (word == "trailing") {
    write_raw(header(5) + "whole" + "after");
    sleep_forever();
  }
  if (word == "deafen") {
    write_raw(header(4) + "deaf");
    sleep_forever();
  }
  return text("unknown request");
}

}  // namespace

int main() {
#ifdef _WIN32
  raw_replies = _dup(_fileno(stdout));
  _setmode(raw_replies, _O_BINARY);
#else
  raw_replies = dup(STDOUT_FILENO);
#endif
  return tolvane::platform::serve_worker_requests(answer);
}
