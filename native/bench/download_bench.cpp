// Download throughput and memory: a 512 MiB file from a loopback server, over HTTP and over
// HTTPS, fetched by download_file (SHA-256 verification included) and in the same run by the curl
// command-line tool three ways: plain (`curl -o`), doing the same work (`curl -o`, then
// `openssl dgst -sha256` of the file) and checking on the way (`curl | sha256sum`). After one
// warm-up round the order of the four rotates from round to round; each ratio is the median of the
// rounds' own ratios. Ours runs in a child process of this program, so that its peak memory is its
// own. Not a test; see README.md.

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
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "native/download/download.h"
#include "platform/known_folders.h"
#include "platform/process.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_certificate.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr int kRounds = 5;  // counted rounds per scheme, after the warm-up round

// The process's peak resident memory in KiB, from /proc/self/status.
long peak_memory_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return -1;
}

// The first three fields of /proc/loadavg: load over the last 1, 5 and 15 minutes.
std::string load_average() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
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

// The child: one download_file call; prints its seconds and its peak memory. `ca_file` is the
// extra trusted certificate for HTTPS ("-" for none).
int run_child(const std::string& url, const fs::path& target, std::uint64_t size, const std::string& sha256,
              const std::string& ca_file) {
  tolvane::native::AgentSetup setup;
  setup.environment = [](std::string_view) { return std::optional<std::string>(); };
  if (ca_file != "-") setup.trusted_ca_file = ca_file;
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
  double seconds = 0;  // as seen from this process, process start included
  long peak_kib = -1;  // ours only
};

// One scheme's server and what a client needs to reach it.
struct Endpoint {
  std::string name;     // "HTTP" or "HTTPS"
  std::string base;     // address without a path
  std::string ca_file;  // the CA to trust; empty for HTTP
};

Run run_ours(const fs::path& self, const Endpoint& endpoint, const std::string& path, const fs::path& target,
             std::uint64_t size, const std::string& sha256) {
  tolvane::platform::Command command;
  command.program = self;
  command.args = {"--child",       endpoint.base + path,
                  target.string(), std::to_string(size),
                  sha256,          endpoint.ca_file.empty() ? std::string("-") : endpoint.ca_file};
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

// The ways curl is run beside download_file.
enum class CurlWork { Plain, ThenDigest, PipedDigest };
constexpr std::array<CurlWork, 3> kCurlWorks = {CurlWork::Plain, CurlWork::ThenDigest, CurlWork::PipedDigest};

const char* curl_name(CurlWork work) {
  switch (work) {
    case CurlWork::Plain:
      return "curl -o";
    case CurlWork::ThenDigest:
      return "curl -o + openssl dgst";
    case CurlWork::PipedDigest:
      return "curl | sha256sum";
  }
  return "";
}

tolvane::Result<tolvane::platform::ProcessOutcome> run_checked(tolvane::platform::Command command) {
  tolvane::Result<tolvane::platform::ProcessOutcome> outcome = tolvane::platform::run_process(command);
  if (!outcome || !outcome->status.success()) {
    std::cerr << command.program.string() << " failed: " << (outcome ? outcome->error_output : outcome.error()) << "\n";
    std::exit(1);
  }
  return outcome;
}

// Ends the bench unless `output` names `digest`: the tools must have done the work they are timed for.
void expect_digest(const std::string& output, const std::string& digest, const char* tool) {
  if (output.find(digest) == std::string::npos) {
    std::cerr << tool << " printed another digest: " << output << "\n";
    std::exit(1);
  }
}

Run run_curl(CurlWork work, const Endpoint& endpoint, const std::string& path, const fs::path& target,
             const std::string& digest) {
  std::vector<std::string> curl = {"--silent", "--show-error", "--fail"};
  if (!endpoint.ca_file.empty()) {
    curl.push_back("--cacert");
    curl.push_back(endpoint.ca_file);
  }
  const std::string address = endpoint.base + path;
  tolvane::platform::Command command;
  if (work == CurlWork::PipedDigest) {
    // The arguments reach curl as the shell's own, never as shell text.
    command.program = "bash";
    command.args = {"-c", "set -o pipefail; curl \"$@\" | sha256sum", "curl-pipe"};
    for (const std::string& argument : curl) command.args.push_back(argument);
    command.args.push_back(address);
  } else {
    command.program = "curl";
    for (const std::string& argument : curl) command.args.push_back(argument);
    command.args.push_back("--output");
    command.args.push_back(target.string());
    command.args.push_back(address);
  }
  const Clock::time_point start = Clock::now();
  const auto fetched = run_checked(command);
  if (work == CurlWork::PipedDigest) expect_digest(fetched->output, digest, "sha256sum");
  if (work == CurlWork::ThenDigest) {
    tolvane::platform::Command dgst;
    dgst.program = "openssl";
    dgst.args = {"dgst", "-sha256", target.string()};
    expect_digest(run_checked(dgst)->output, digest, "openssl dgst");
  }
  Run run;
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  fs::remove(target);
  return run;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Serves `content` as /big.bin and its first `small_size` bytes as /small.bin.
void serve(httplib::Server& server, const std::string& content, std::uint64_t small_size) {
  const auto file = [&content](std::uint64_t length) {
    return [&content, length](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(length, "application/octet-stream",
                                    [&content](std::size_t offset, std::size_t want, httplib::DataSink& sink) {
                                      return sink.write(content.data() + offset, std::min<std::size_t>(want, kMiB));
                                    });
    };
  };
  server.Get("/big.bin", file(content.size()));
  server.Get("/small.bin", file(small_size));
}

struct SchemeResult {
  double our_rate = 0;                                        // MiB/s, median over the counted rounds
  std::array<double, kCurlWorks.size()> curl_rate{};          // the same for each way of running curl
  std::array<std::vector<double>, kCurlWorks.size()> ratios;  // per round: download_file's throughput over curl's
  long peak_kib = 0;
};

// One warm-up round, then kRounds rounds in which the order of the tools rotates.
SchemeResult measure(const fs::path& self, const Endpoint& endpoint, const fs::path& folder, std::uint64_t size,
                     const std::string& digest) {
  constexpr std::size_t kTools = kCurlWorks.size() + 1;  // ours first in the warm-up
  const auto round_of = [&](std::size_t first) {
    std::array<Run, kTools> runs;
    for (std::size_t turn = 0; turn < kTools; ++turn) {
      const std::size_t tool = (first + turn) % kTools;
      runs[tool] = tool == 0 ? run_ours(self, endpoint, "/big.bin", folder / "ours.bin", size, digest)
                             : run_curl(kCurlWorks[tool - 1], endpoint, "/big.bin", folder / "curl.bin", digest);
    }
    return runs;
  };
  const auto name_of = [](std::size_t tool) { return tool == 0 ? "download_file" : curl_name(kCurlWorks[tool - 1]); };
  const std::array<Run, kTools> warm = round_of(0);
  std::printf("%s warm-up (not counted):", endpoint.name.c_str());
  for (std::size_t tool = 0; tool < kTools; ++tool) std::printf(" %s %.3f s;", name_of(tool), warm[tool].seconds);
  std::printf("\n");
  SchemeResult result;
  std::array<std::vector<double>, kTools> seconds;
  for (int round = 0; round < kRounds; ++round) {
    const std::size_t first = static_cast<std::size_t>(round + 1) % kTools;  // the warm-up had ours first
    const std::array<Run, kTools> runs = round_of(first);
    std::printf("%s round %d (%s first):", endpoint.name.c_str(), round + 1, name_of(first));
    for (std::size_t tool = 0; tool < kTools; ++tool) {
      seconds[tool].push_back(runs[tool].seconds);
      std::printf(" %s %.3f s;", name_of(tool), runs[tool].seconds);
      if (tool > 0) result.ratios[tool - 1].push_back(runs[tool].seconds / runs[0].seconds);
    }
    std::printf("\n");
    result.peak_kib = std::max(result.peak_kib, runs[0].peak_kib);
  }
  const double mib = static_cast<double>(size) / static_cast<double>(kMiB);
  result.our_rate = mib / median(seconds[0]);
  for (std::size_t work = 0; work < kCurlWorks.size(); ++work) result.curl_rate[work] = mib / median(seconds[work + 1]);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string_view(argv[1]) == "--child") {
    return run_child(argv[2], argv[3], std::stoull(argv[4]), argv[5], argv[6]);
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
  const tolvane::testsupport::TempDir folder;
  const tolvane::testsupport::TestCertificate certificate;
  const std::string load_before = load_average();

  std::cout << "making " << size_mib << " MiB of content...\n";
  const std::string content = make_content(size);
  const std::string digest = sha256_hex(content);
  const std::string small_digest = sha256_hex(std::string_view(content).substr(0, small_size));

  httplib::Server http;
  httplib::SSLServer https(certificate.cert_file().string().c_str(), certificate.key_file().string().c_str());
  std::vector<Endpoint> endpoints;
  std::vector<std::thread> listeners;
  for (httplib::Server* server : {&http, static_cast<httplib::Server*>(&https)}) {
    serve(*server, content, small_size);
    const int port = server->bind_to_any_port("127.0.0.1");
    listeners.emplace_back([server] { server->listen_after_bind(); });
    while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool secure = server == &https;
    endpoints.push_back({secure ? "HTTPS" : "HTTP",
                         (secure ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port),
                         secure ? certificate.ca_file().string() : std::string()});
  }

  std::vector<SchemeResult> results;
  for (const Endpoint& endpoint : endpoints) results.push_back(measure(*self, endpoint, folder.path(), size, digest));
  const Run small = run_ours(*self, endpoints.front(), "/small.bin", folder / "small.bin", small_size, small_digest);

  http.stop();
  https.stop();
  for (std::thread& listener : listeners) listener.join();

  std::printf(
      "\n%d rounds per scheme after one warm-up round, the first tool rotating; %llu MiB; "
      "load average %s before, %s after\n",
      kRounds, static_cast<unsigned long long>(size_mib), load_before.c_str(), load_average().c_str());
  long peak_big = 0;
  for (std::size_t i = 0; i < endpoints.size(); ++i) {
    const SchemeResult& result = results[i];
    std::printf("%-5s download_file %4.0f MiB/s (median; SHA-256 verification included)\n", endpoints[i].name.c_str(),
                result.our_rate);
    for (std::size_t work = 0; work < kCurlWorks.size(); ++work) {
      const auto [low, high] = std::minmax_element(result.ratios[work].begin(), result.ratios[work].end());
      std::printf(
          "      %-24s %4.0f MiB/s; ratio download_file / it %.2f (median of per-round ratios, spread %.2f-%.2f)\n",
          curl_name(kCurlWorks[work]), result.curl_rate[work], median(result.ratios[work]), *low, *high);
    }
    peak_big = std::max(peak_big, result.peak_kib);
  }
  std::printf("peak memory of download_file's process: %.1f MiB for %llu MiB, %.1f MiB for %llu MiB\n",
              static_cast<double>(peak_big) / 1024.0, static_cast<unsigned long long>(size_mib),
              static_cast<double>(small.peak_kib) / 1024.0, static_cast<unsigned long long>(small_size / kMiB));
  return 0;
}
