// Download throughput and memory: a 512 MiB file from a loopback server, fetched by download_file
// (verification included) and by the curl command-line tool in the same run. Ours runs in a child
// process of this program, so that its peak memory is its own. Not a test; see README.md.

#include <httplib.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "native/download/download.h"
#include "platform/known_folders.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr int kRounds = 5;

// The process's peak resident memory in KiB, from /proc/self/status.
long peak_memory_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return -1;
}

std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    static constexpr char kHex[] = "0123456789abcdef";
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

// Bytes that do not repeat in any short period, made quickly.
std::string make_content(std::uint64_t size) {
  std::string content(size, '\0');
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (std::uint64_t i = 0; i + 8 <= size; i += 8) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    std::memcpy(content.data() + i, &state, 8);
  }
  return content;
}

// The child: one download_file call; prints its seconds and its peak memory.
int run_child(const std::string& url, const fs::path& target, std::uint64_t size, const std::string& sha256) {
  tolvane::native::AgentSetup setup;
  setup.environment = [](std::string_view) { return std::optional<std::string>(); };
  tolvane::Result<tolvane::native::HttpAgent> agent = tolvane::native::build_http_agent(setup);
  if (!agent) return 2;
  tolvane::native::JobControl control{tolvane::native::kJobRun};
  const Clock::time_point start = Clock::now();
  const tolvane::Result<void> result =
      tolvane::native::download_file(*agent, url, target, size, sha256, control, nullptr);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!result) {
    std::cerr << "download failed: " << result.error() << "\n";
    return 1;
  }
  std::cout << seconds << " " << peak_memory_kib() << "\n";
  return 0;
}

struct Run {
  double seconds = 0;   // as seen from this process, process start included
  long peak_kib = -1;   // ours only
};

Run run_ours(const fs::path& self, const std::string& url, const fs::path& target, std::uint64_t size,
             const std::string& sha256) {
  tolvane::platform::Command command;
  command.program = self;
  command.args = {"--child", url, target.string(), std::to_string(size), sha256};
  const Clock::time_point start = Clock::now();
  const tolvane::Result<tolvane::platform::ProcessOutcome> outcome = tolvane::platform::run_process(command);
  Run run;
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!outcome || !outcome->status.success()) {
    std::cerr << "our download failed: " << (outcome ? outcome->error_output : outcome.error()) << "\n";
    std::exit(1);
  }
  double inner = 0;
  std::istringstream(outcome->output) >> inner >> run.peak_kib;
  fs::remove(target);
  return run;
}

Run run_curl(const std::string& url, const fs::path& target) {
  tolvane::platform::Command command;
  command.program = "curl";
  command.args = {"--silent", "--show-error", "--fail", "--output", target.string(), url};
  const Clock::time_point start = Clock::now();
  const tolvane::Result<tolvane::platform::ProcessOutcome> outcome = tolvane::platform::run_process(command);
  Run run;
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!outcome || !outcome->status.success()) {
    std::cerr << "curl failed: " << (outcome ? outcome->error_output : outcome.error()) << "\n";
    std::exit(1);
  }
  fs::remove(target);
  return run;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string_view(argv[1]) == "--child") {
    return run_child(argv[2], argv[3], std::stoull(argv[4]), argv[5]);
  }
  std::uint64_t size_mib = 512;
  if (argc == 3 && std::string_view(argv[1]) == "--size-mib") size_mib = std::stoull(argv[2]);
  const std::uint64_t size = size_mib * kMiB;
  const std::uint64_t small_size = std::min<std::uint64_t>(16 * kMiB, size);

  const tolvane::Result<fs::path> self = tolvane::platform::executable_path();
  if (!self) {
    std::cerr << "can't find this program: " << self.error() << "\n";
    return 1;
  }
  const fs::path folder = fs::temp_directory_path() / ("tolvane-download-bench-" + std::to_string(std::random_device()()));
  fs::create_directories(folder);

  std::cout << "making " << size_mib << " MiB of content...\n";
  const std::string content = make_content(size);
  const std::string digest = sha256_hex(content);
  const std::string small_digest = sha256_hex(std::string_view(content).substr(0, small_size));

  httplib::Server server;
  const auto serve = [&content](std::uint64_t length) {
    return [&content, length](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(length, "application/octet-stream",
                                    [&content](std::size_t offset, std::size_t want, httplib::DataSink& sink) {
                                      return sink.write(content.data() + offset, std::min<std::size_t>(want, kMiB));
                                    });
    };
  };
  server.Get("/big.bin", serve(size));
  server.Get("/small.bin", serve(small_size));
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread listener([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string base = "http://127.0.0.1:" + std::to_string(port);

  std::vector<double> ours;
  std::vector<double> theirs;
  long peak_big = 0;
  for (int round = 0; round < kRounds; ++round) {
    const Run mine = run_ours(*self, base + "/big.bin", folder / "ours.bin", size, digest);
    const Run curl = run_curl(base + "/big.bin", folder / "curl.bin");
    ours.push_back(mine.seconds);
    theirs.push_back(curl.seconds);
    peak_big = std::max(peak_big, mine.peak_kib);
    std::printf("round %d: download_file %.3f s, curl %.3f s\n", round + 1, mine.seconds, curl.seconds);
  }
  const Run small = run_ours(*self, base + "/small.bin", folder / "small.bin", small_size, small_digest);

  server.stop();
  listener.join();
  std::error_code ec;
  fs::remove_all(folder, ec);

  const double mib = static_cast<double>(size) / static_cast<double>(kMiB);
  const double our_rate = mib / median(ours);
  const double curl_rate = mib / median(theirs);
  std::printf("download_file: %.0f MiB/s (median of %d, SHA-256 verification included)\n", our_rate, kRounds);
  std::printf("curl:          %.0f MiB/s (median of %d)\n", curl_rate, kRounds);
  std::printf("throughput ratio (download_file / curl): %.2f\n", our_rate / curl_rate);
  std::printf("peak memory of download_file's process: %.1f MiB for %llu MiB, %.1f MiB for %llu MiB\n",
              static_cast<double>(peak_big) / 1024.0, static_cast<unsigned long long>(size_mib),
              static_cast<double>(small.peak_kib) / 1024.0, static_cast<unsigned long long>(small_size / kMiB));
  return 0;
}
