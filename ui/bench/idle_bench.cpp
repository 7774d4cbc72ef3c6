// What an idle window costs: a program and its reference (a bare Dear ImGui window on GLFW and
// OpenGL alone, bare_window) each run in a fresh process, in alternating rounds. For each: the
// resident memory after 10 s, and the CPU time of its threads (per thread from /proc, all of them
// and the main thread that draws) and its wake-ups (the context switches of every thread, as /proc
// counts them) over the idle period that follows. Then the resident memory of
// the last round by component, the program beside the reference. Before that, the start, in
// alternating rounds of fresh processes: from starting each process to its first frame shown, and to
// its first frame shown that draws its window, by the clock (spawn to reading the report) and in the
// CPU time of all the process's threads when it reports (std::clock after the swap). With
// TOLVANE_REPORT_FIRST_FRAME set, both print "first frame <CPU seconds>" after their first swap and
// "first drawn frame <CPU seconds>" after the first swap whose draw data has vertices. The launcher
// lays its first frame out before it shows it, so for it the two are the same frame; the bare
// window's first frame shows only its cleared background (Dear ImGui hides a new window for a
// frame), and the frame after it, drawn at once, shows its window. The drawn frame is the fair
// comparison: only there has each driver compiled the shaders a first picture needs. Linux only (it
// reads /proc); run it under a display, e.g.
//
//   scripts/with-xvfb build/normal/ui/idle_bench build/normal/apps/brindle-launcher/tolvane
//       build/normal/ui/bare_window [rounds] [idle seconds] [start rounds]     (one line)
//
// Rounds of 0 measure the start alone.
//
// The program runs with a data folder of its own (HOME and the XDG folders in a temporary folder),
// logging off, and a single-instance port no other launcher uses.

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr std::chrono::seconds kSettle{10};
constexpr int kDefaultRounds = 3;
constexpr int kDefaultIdleSeconds = 60;
constexpr int kDefaultStartRounds = 15;
// A process that shows no frame in this long counts as failed.
constexpr int kStartTimeoutMs = 60000;
// Mappings that differ by less are left out of the breakdown's detail.
constexpr long kDetailKib = 256;

// Components of resident memory, by the file name a mapping starts with; the first match counts.
struct Component {
  const char* name;
  std::vector<std::string_view> prefixes;
};
const std::vector<Component> kComponents = {
    {"heap", {"[heap]"}},
    {"anonymous", {"[anon]", "[stack]", "/SYSV", "/memfd:", "/dev/"}},
    {"GL driver",
     {"libLLVM", "swrast_dri", "libGL", "libglapi", "libz3", "libdrm", "libgbm", "libxshmfence", "libsensors",
      "libedit", "libtinfo", "libelf", "libbsd", "libmd.", "libffi", "mesa_shader_cache"}},
    {"X11", {"libX", "libxcb"}},
    {"pictures", {"libpng", "libjpeg"}},
    {"network and TLS",
     {"libcurl",  "libssl",       "libcrypto",   "libgnutls",  "libnghttp2",  "libssh2",    "librtmp",
      "libkrb5",  "libgssapi",    "libk5crypto", "libcom_err", "libkeyutils", "libldap",    "liblber",
      "libsasl2", "libidn2",      "libpsl",      "libp11-kit", "libnettle",   "libhogweed", "libgmp",
      "libtasn1", "libunistring", "libbrotli",   "libresolv"}},
    {"text and fonts",
     {"libfreetype", "libharfbuzz", "libicu", "libfontconfig", "libgraphite2", "libglib", "libexpat", "fontconfig/",
      ".ttf", ".ttc", ".otf"}},
    {"C and C++ runtime", {"libc.", "libm.", "libstdc++", "libgcc_s", "ld-linux", "locale", "gconv"}},
};

std::string component_of(const std::string& mapping) {
  const std::string file = mapping.rfind('/') == std::string::npos || mapping.front() == '['
                               ? mapping
                               : mapping.substr(mapping.rfind('/') + 1);
  for (const Component& component : kComponents) {
    for (std::string_view prefix : component.prefixes) {
      if (file.rfind(prefix, 0) == 0 || mapping.find(prefix) != std::string::npos) return component.name;
    }
  }
  return "other";
}

long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Resident KiB per mapped file (anonymous mappings as "[anon]").
std::map<std::string, long> resident_by_mapping(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::map<std::string, long> by_mapping;
  std::string line;
  std::string current = "[anon]";
  while (std::getline(smaps, line)) {
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first == "Rss:") {
      long kib = 0;
      fields >> kib;
      by_mapping[current] += kib;
    } else if (first.find('-') != std::string::npos && first.back() != ':') {
      std::string perms, offset, device, inode, path;
      fields >> perms >> offset >> device >> inode;
      std::getline(fields >> std::ws, path);
      current = path.empty() ? "[anon]" : path;
    }
  }
  return by_mapping;
}

struct CpuSeconds {
  double all = 0.0;   // every thread
  double main = 0.0;  // the main thread, which draws the frames
};

// CPU seconds of the process's threads, read per thread from /proc: the scheduler's nanosecond
// run time (schedstat), where the kernel keeps it, else user and system time in clock ticks.
CpuSeconds cpu_seconds(pid_t pid) {
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  CpuSeconds total;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    double seconds = 0.0;
    std::ifstream schedstat(task.path() / "schedstat");
    long long run_ns = -1;
    if (schedstat >> run_ns && run_ns >= 0) {
      seconds = static_cast<double>(run_ns) / 1e9;
    } else {
      std::ifstream stat(task.path() / "stat");
      std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
      // The command name may hold spaces; the fields after it are counted from its closing bracket.
      const std::size_t close = text.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream fields(text.substr(close + 2));
      std::vector<std::string> values(15);
      for (std::string& value : values) fields >> value;
      // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
      seconds = (std::atof(values[11].c_str()) + std::atof(values[12].c_str())) / ticks;
    }
    total.all += seconds;
    if (task.path().filename() == std::to_string(pid)) total.main += seconds;
  }
  return total;
}

struct ThreadSwitches {
  std::string name;
  long long switches = 0;  // voluntary and involuntary
};

// Context switches of each of the process's threads so far, by thread id: each one is a wake-up of
// that thread, or its being put aside for another.
std::map<std::string, ThreadSwitches> context_switches(pid_t pid) {
  std::map<std::string, ThreadSwitches> threads;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream status(task.path() / "status");
    ThreadSwitches thread;
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("Name:", 0) == 0) {
        thread.name = line.substr(line.find_first_not_of(" \t", 5));
      } else if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
        thread.switches += std::stoll(line.substr(24));
      } else if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        thread.switches += std::stoll(line.substr(27));
      }
    }
    threads[task.path().filename().string()] = thread;
  }
  return threads;
}

// The switches between two readings, by thread ("name [id]", the main thread marked); a thread that
// began in between counts whole.
std::map<std::string, long long> switches_between(pid_t pid, const std::map<std::string, ThreadSwitches>& before,
                                                  const std::map<std::string, ThreadSwitches>& after) {
  std::map<std::string, long long> by_thread;
  for (const auto& [id, thread] : after) {
    const auto earlier = before.find(id);
    const std::string key = thread.name + " [" + id + (id == std::to_string(pid) ? ", main]" : "]");
    by_thread[key] += thread.switches - (earlier == before.end() ? 0 : earlier->second.switches);
  }
  return by_thread;
}

int free_port() {
  const int socket_fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(socket_fd);
  return port;
}

struct Sample {
  long resident_kib = -1;
  double idle_cpu_seconds = 0.0;
  double idle_main_cpu_seconds = 0.0;
  long long wakeups = 0;                               // context switches of every thread over the idle period
  std::map<std::string, long long> wakeups_by_thread;  // by thread
  std::map<std::string, long> by_mapping;
};

// The environment of a measured process: a home of its own (made anew, empty), logging off, a
// single-instance port of its own, and `extra`.
std::vector<std::string> process_environment(const std::filesystem::path& home, const std::vector<std::string>& extra) {
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    if (text.rfind("HOME=", 0) == 0 || text.rfind("XDG_", 0) == 0 || text.rfind("TOLVANE_", 0) == 0 ||
        text.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0)
      continue;
    environment.emplace_back(text);
  }
  environment.push_back("HOME=" + home.string());
  environment.push_back("XDG_DATA_HOME=" + (home / "data").string());
  environment.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  environment.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
  environment.push_back("TOLVANE_LOG=off");
  environment.push_back("TOLVANE_INSTANCE_PORT=" + std::to_string(free_port()));
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

// A process's start: its first frame shown, and its first shown frame that draws its window (see the
// top of this file).
struct StartSample {
  double seconds = -1.0;      // from spawning the process to reading its report; negative: failed
  double cpu_seconds = -1.0;  // the process's CPU time then, as it reports it
  double drawn_seconds = -1.0;
  double drawn_cpu_seconds = -1.0;
};

// Starts the program with its report on, waits for its first frame and ends it.
StartSample measure_start(const std::string& program, bool is_reference, const std::filesystem::path& home) {
  std::vector<std::string> environment = process_environment(home, {"TOLVANE_REPORT_FIRST_FRAME=1"});
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string self = program;
  std::string seconds = "60";
  std::vector<char*> argv{self.data()};
  if (is_reference) argv.push_back(seconds.data());
  argv.push_back(nullptr);
  StartSample sample;
  int report[2];
  if (pipe(report) != 0) return sample;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, report[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, report[0]);
  posix_spawn_file_actions_addclose(&actions, report[1]);
  pid_t pid = 0;
  const auto begin = std::chrono::steady_clock::now();
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(report[1]);
  if (spawned != 0) {
    std::fprintf(stderr, "idle_bench: couldn't start %s\n", program.c_str());
    close(report[0]);
    return sample;
  }
  // Read lines until both reports; anything else the program prints is passed over.
  std::string text;
  const auto reported = [&text](std::string_view line, double& cpu_seconds) {
    const std::size_t at = text.find(line);
    if (at == std::string::npos || text.find('\n', at) == std::string::npos) return false;
    if (cpu_seconds < 0) cpu_seconds = std::atof(text.c_str() + at + line.size());
    return true;
  };
  for (;;) {
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (sample.seconds < 0 && reported("first frame ", sample.cpu_seconds)) sample.seconds = now;
    if (reported("first drawn frame ", sample.drawn_cpu_seconds)) {
      sample.drawn_seconds = now;
      break;
    }
    pollfd wait{report[0], POLLIN, 0};
    if (poll(&wait, 1, kStartTimeoutMs) <= 0) break;
    char block[256];
    const ssize_t got = read(report[0], block, sizeof block);
    if (got <= 0) break;
    text.append(block, static_cast<std::size_t>(got));
  }
  close(report[0]);
  if (sample.drawn_seconds < 0) std::fprintf(stderr, "idle_bench: %s showed no first frame\n", program.c_str());
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return sample;
}

// Runs the program in a home of its own, lets it settle, then measures it over the idle period
// and ends it.
Sample measure(const std::string& program, bool is_reference, int idle_seconds, const std::filesystem::path& home) {
  std::vector<std::string> environment = process_environment(home, {});
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string self = program;
  std::string seconds = std::to_string(std::chrono::seconds(kSettle).count() + idle_seconds + 5);
  // The reference is told how long to run; the program runs until it is ended.
  std::vector<char*> argv{self.data()};
  if (is_reference) argv.push_back(seconds.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  Sample sample;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
    std::fprintf(stderr, "idle_bench: couldn't start %s\n", program.c_str());
    return sample;
  }
  std::this_thread::sleep_for(kSettle);
  sample.resident_kib = resident_kib(pid);
  sample.by_mapping = resident_by_mapping(pid);
  const CpuSeconds before = cpu_seconds(pid);
  const std::map<std::string, ThreadSwitches> switches_before = context_switches(pid);
  std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
  const std::map<std::string, ThreadSwitches> switches_after = context_switches(pid);
  const CpuSeconds after = cpu_seconds(pid);
  sample.wakeups_by_thread = switches_between(pid, switches_before, switches_after);
  for (const auto& [name, count] : sample.wakeups_by_thread) sample.wakeups += count;
  sample.idle_cpu_seconds = after.all - before.all;
  sample.idle_main_cpu_seconds = after.main - before.main;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return sample;
}

std::map<std::string, long> by_component(const std::map<std::string, long>& by_mapping) {
  std::map<std::string, long> sums;
  for (const auto& [mapping, kib] : by_mapping) sums[component_of(mapping)] += kib;
  return sums;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// "median [lowest-highest]" of the values, scaled.
std::string spread(std::vector<double> values, double scale, const char* format) {
  if (values.empty()) return "none";
  std::sort(values.begin(), values.end());
  char text[96];
  const std::string f = std::string(format) + " [" + format + "-" + format + "]";
  std::snprintf(text, sizeof text, f.c_str(), median(values) * scale, values.front() * scale, values.back() * scale);
  return text;
}

// The ratios of the pairs of each round, program over reference, for their spread.
std::vector<double> ratios(const std::vector<double>& program, const std::vector<double>& reference) {
  std::vector<double> result;
  for (std::size_t i = 0; i < program.size() && i < reference.size(); ++i) {
    if (reference[i] > 0) result.push_back(program[i] / reference[i]);
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: idle_bench <program> <bare_window> [rounds] [idle seconds] [start rounds]\n", stderr);
    return 2;
  }
  const std::string program = argv[1];
  const std::string reference = argv[2];
  const int rounds = argc > 3 ? std::max(0, std::atoi(argv[3])) : kDefaultRounds;
  const int idle_seconds = argc > 4 ? std::max(1, std::atoi(argv[4])) : kDefaultIdleSeconds;
  const int start_rounds = argc > 5 ? std::max(1, std::atoi(argv[5])) : kDefaultStartRounds;
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("idle_bench-" + std::to_string(getpid()));

  // By the clock and in CPU time, to the first frame and to the first drawn one.
  std::array<std::vector<double>, 4> program_start, reference_start;
  for (int round = 0; round < start_rounds; ++round) {
    const bool program_first = round % 2 == 0;
    for (int turn = 0; turn < 2; ++turn) {
      const bool is_program = (turn == 0) == program_first;
      const StartSample sample = measure_start(is_program ? program : reference, !is_program, home);
      if (sample.drawn_seconds < 0) return 1;
      std::array<std::vector<double>, 4>& into = is_program ? program_start : reference_start;
      into[0].push_back(sample.seconds);
      into[1].push_back(sample.cpu_seconds);
      into[2].push_back(sample.drawn_seconds);
      into[3].push_back(sample.drawn_cpu_seconds);
    }
  }
  std::printf("start over %d alternating rounds of fresh processes, median [lowest-highest]:\n", start_rounds);
  const std::array<const char*, 4> figures = {"to the first frame (bare window: nothing drawn), by the clock",
                                              "to the first frame (bare window: nothing drawn), CPU of the process",
                                              "to the first drawn frame, by the clock",
                                              "to the first drawn frame, CPU of the process"};
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const double ratio = median(reference_start[i]) > 0 ? median(program_start[i]) / median(reference_start[i]) : 0.0;
    std::printf("  %s: program %s ms, bare window %s ms, ratio %.2f, ratio per round %s\n", figures[i],
                spread(program_start[i], 1000.0, "%.1f").c_str(), spread(reference_start[i], 1000.0, "%.1f").c_str(),
                ratio, spread(ratios(program_start[i], reference_start[i]), 1.0, "%.2f").c_str());
  }
  std::printf("\n");
  std::fflush(stdout);
  if (rounds == 0) {
    std::filesystem::remove_all(home);
    return 0;
  }

  std::vector<double> program_mib, reference_mib, program_cpu, reference_cpu, program_main, reference_main;
  std::vector<double> program_wakeups, reference_wakeups;  // per minute
  Sample last_program, last_reference;
  for (int round = 0; round < rounds; ++round) {
    // Alternating which goes first spreads the machine's drift over both.
    const bool program_first = round % 2 == 0;
    for (int turn = 0; turn < 2; ++turn) {
      const bool is_program = (turn == 0) == program_first;
      Sample sample = measure(is_program ? program : reference, !is_program, idle_seconds, home);
      (is_program ? program_mib : reference_mib).push_back(sample.resident_kib / 1024.0);
      (is_program ? program_cpu : reference_cpu).push_back(sample.idle_cpu_seconds);
      (is_program ? program_main : reference_main).push_back(sample.idle_main_cpu_seconds);
      const double per_minute = static_cast<double>(sample.wakeups) * 60.0 / idle_seconds;
      (is_program ? program_wakeups : reference_wakeups).push_back(per_minute);
      std::printf(
          "round %d %-9s resident %.1f MiB, CPU over %d s idle %.4f s (main thread %.4f s), %lld wake-ups"
          " (%.0f a minute)\n",
          round + 1, is_program ? "program" : "reference", sample.resident_kib / 1024.0, idle_seconds,
          sample.idle_cpu_seconds, sample.idle_main_cpu_seconds, sample.wakeups, per_minute);
      std::fflush(stdout);
      (is_program ? last_program : last_reference) = std::move(sample);
    }
  }
  std::filesystem::remove_all(home);

  const double ratio = median(reference_mib) > 0 ? median(program_mib) / median(reference_mib) : 0.0;
  std::printf("\nmedian over %d rounds: resident after %llds: program %.1f MiB, bare window %.1f MiB, ratio %.2f\n",
              rounds, static_cast<long long>(kSettle.count()), median(program_mib), median(reference_mib), ratio);
  std::printf(
      "median CPU over %d s idle: program %.4f s (main thread %.4f s),"
      " bare window %.4f s (main thread %.4f s)\n",
      idle_seconds, median(program_cpu), median(program_main), median(reference_cpu), median(reference_main));
  std::printf(
      "median wake-ups of every thread (context switches), scaled to a minute of the %d s idle: program %.0f,"
      " bare window %.0f\n",
      idle_seconds, median(program_wakeups), median(reference_wakeups));
  std::printf("\nwake-ups by thread, last round, over %d s idle: program, then bare window\n", idle_seconds);
  for (const auto& [name, count] : last_program.wakeups_by_thread)
    std::printf("  program      %-28s %6lld\n", name.c_str(), count);
  for (const auto& [name, count] : last_reference.wakeups_by_thread)
    std::printf("  bare window  %-28s %6lld\n", name.c_str(), count);

  std::printf("\nresident by component, last round (KiB): program, bare window, difference\n");
  const std::map<std::string, long> mine = by_component(last_program.by_mapping);
  const std::map<std::string, long> bare = by_component(last_reference.by_mapping);
  std::map<std::string, long> names = mine;
  for (const auto& entry : bare) names.emplace(entry.first, 0);
  for (const auto& [name, unused] : names) {
    const long a = mine.count(name) ? mine.at(name) : 0;
    const long b = bare.count(name) ? bare.at(name) : 0;
    std::printf("  %-22s %8ld %8ld %+8ld\n", name.c_str(), a, b, a - b);
  }
  std::printf("\nmappings that differ by %ld KiB or more: program, bare window, difference\n", kDetailKib);
  std::map<std::string, long> all = last_program.by_mapping;
  for (const auto& entry : last_reference.by_mapping) all.emplace(entry.first, 0);
  std::vector<std::pair<long, std::string>> detail;
  for (const auto& [mapping, unused] : all) {
    const long a = last_program.by_mapping.count(mapping) ? last_program.by_mapping.at(mapping) : 0;
    const long b = last_reference.by_mapping.count(mapping) ? last_reference.by_mapping.at(mapping) : 0;
    if (std::labs(a - b) >= kDetailKib) detail.emplace_back(a - b, mapping);
  }
  std::sort(detail.rbegin(), detail.rend());
  for (const auto& [difference, mapping] : detail) {
    const long a = last_program.by_mapping.count(mapping) ? last_program.by_mapping.at(mapping) : 0;
    std::printf("  %8ld %8ld %+8ld  %s\n", a, a - difference, difference, mapping.c_str());
  }
  return 0;
}
