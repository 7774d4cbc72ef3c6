#pragma once
// The launcher as its users run it, for the tests that drive it end to end: the real program
// (tolvane_under_test) on a display of its own, against a signed mirror on loopback HTTPS that the
// test builds (a user repository whose channel is signed with an Ed25519 key made at run time, and
// the core repository through TOLVANE_REPOSITORY while unsigned documents are allowed), a stand-in
// msiexec under a made-up SystemRoot, data and settings in a temporary home. The window is driven
// with xdotool (with the Win32 window driver beside the test in the Windows build), clicking where
// the program's widget log says each widget is; screenshots of the whole screen go to the test's
// output folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "channel_test_fixture.h"
#include "native/single_instance/single_instance.h"
#include "platform/environment.h"
#include "platform/known_folders.h"
#include "platform/loopback_socket.h"
#include "platform/path_text.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "png_image.h"
#include "repository_fixture.h"
#include "settings_file.h"
#include "test_pictures.h"
#include "testsupport/signing_keys.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_server.h"
#include "testsupport/wine.h"
#include "ui/settings/settings.h"

namespace tolvane::launcher {
namespace {

namespace fs = std::filesystem;
namespace ts = testsupport;
using namespace std::chrono_literals;
using model::ProductSource;
using model::RepositoryProduct;

constexpr std::string_view kProductCode = "{6F1A2B3C-4D5E-4F60-8172-93A4B5C6D7E8}";
constexpr std::size_t kInstallerSize = 4 * 1024 * 1024;

// The test program's screenshot folder: `folder` in TOLVANE_SCREENSHOT_DIR when it is set.
inline fs::path output_dir(std::string_view folder) {
  if (const char* dir = std::getenv("TOLVANE_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0')
    return fs::path(dir) / folder;
  return TOLVANE_DEFAULT_SCREENSHOT_DIR;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A shell command's standard output; empty when it fails.
inline std::string output_of(const std::string& command) {
  platform::Command shell;
  shell.program = "sh";
  shell.args = {"-c", command};
  Result<platform::ProcessOutcome> ran = platform::run_process(shell, std::chrono::seconds(30));
  return ran ? ran->output : std::string();
}

// Polls `done` every 50 ms for at most `limit`.
inline bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < give_up) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

// One line of the program's widget log.
struct Widget {
  std::string id;
  std::string role;
  float left = 0, top = 0, right = 0, bottom = 0;
  bool enabled = true;
  std::string text;
  std::string label;
  bool focused = false;  // holds keyboard focus
};

inline std::vector<Widget> parse_widgets(const std::string& text) {
  std::vector<Widget> widgets;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    if (fields.size() != 10) continue;
    Widget w;
    w.id = fields[0];
    w.role = fields[1];
    w.left = std::stof(fields[2]);
    w.top = std::stof(fields[3]);
    w.right = std::stof(fields[4]);
    w.bottom = std::stof(fields[5]);
    w.enabled = fields[6] == "1";
    w.text = fields[7];
    w.label = fields[8];
    w.focused = fields[9] == "1";
    widgets.push_back(std::move(w));
  }
  return widgets;
}

// A UTF-8 text as the hex of its UTF-16LE code units and a terminating NUL (ASCII only here).
inline std::string registry_text_hex(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
    out += "00";
  }
  return out + "0000";
}

// The Linux stand-in registry's file with one Windows Installer registration of quill, as the
// package writes it while it installs.
inline std::string registration_file(std::string_view display_name) {
  std::string file = "tolvane-registry 1\nkey HKCU\nkey HKLM\n";
  std::string path = "key HKLM";
  for (std::string_view part : {"SOFTWARE", "Microsoft", "Windows", "CurrentVersion", "Uninstall"}) {
    path += ' ';
    path += part;
    file += path + '\n';
  }
  file += path + ' ' + std::string(kProductCode) + '\n';
  file += "value DisplayName 1 " + registry_text_hex(display_name) + '\n';
  file += "value DisplayVersion 1 " + registry_text_hex("1.4.203") + '\n';
  file += "value Publisher 1 " + registry_text_hex("Kesmark") + '\n';
  return file;
}

inline std::uint16_t free_port() {
  Result<platform::LoopbackListener> listener = platform::LoopbackListener::listen(0);
  return listener && listener->port() != native::kInstancePort ? listener->port() : 0;
}

std::string text_of(const fs::path& path) { return platform::path_text(path); }

// The folder of this test program, where the program under test and the stand-in msiexec are.
inline fs::path own_folder() {
  const Result<fs::path> self = platform::executable_path();
  return self ? self->parent_path() : fs::path();
}

bool windows_build() { return platform::executable_path() && platform::executable_path()->extension() == ".exe"; }

// Runs the Win32 window driver with `args`. Under Wine on a busy machine a process now and then
// fails to start at all ("Internal error"); a start that failed ran nothing, so it is tried again.
inline Result<platform::ProcessOutcome> run_window_driver(std::vector<platform::Argument> args) {
  platform::Command command;
  command.program = own_folder() / "window_driver_win32.exe";
  command.args = std::move(args);
  Result<platform::ProcessOutcome> ran = platform::run_process(command, std::chrono::seconds(30));
  for (int retry = 0; retry < 3 && !ran; ++retry) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ran = platform::run_process(command, std::chrono::seconds(30));
  }
  return ran;
}

// Runs the Win32 window driver with `args`; whether it ended with 0 (a failure says why not).
inline bool drive_windows(std::vector<platform::Argument> args) {
  Result<platform::ProcessOutcome> ran = run_window_driver(std::move(args));
  if (!ran) {
    ADD_FAILURE() << "the window driver did not start: " << ran.error();
    return false;
  }
  if (!ran->status.success()) {
    ADD_FAILURE() << "the window driver failed: " << ran->error_output;
    return false;
  }
  return true;
}

// The mirror: one HTTPS server with the user repository, its signed channel with quill's Windows
// build, and the unsigned core repository; the program under test against it.
class MirroredProgram : public ::testing::Test {
 protected:
  // `folder`: the test program's screenshot folder in TOLVANE_SCREENSHOT_DIR.
  explicit MirroredProgram(std::string folder) : folder_(std::move(folder)) {}

  void SetUp() override {
    if (!windows_build()) {
      ASSERT_EQ(std::system("command -v xdotool >/dev/null && command -v import >/dev/null"), 0)
          << "xdotool and imagemagick are needed (scripts/setup.sh installs them)";
    }
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    shots = output_dir(folder_) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(shots);
    fs::create_directories(shots);

    // A real picture, so that each screenshot shows whether the icon came through.
    const std::vector<std::uint8_t> icon_png = tolvane::ui::testing::png_of(64, 64, (kIconColour << 8) | 0xff);
    const std::string icon(icon_png.begin(), icon_png.end());
    docs.put("/icons/quill.png", icon);
    quill = native::repository_product("quill");
    quill.name = "Quill";
    quill.tagline = {"Notes that write themselves", "ملاحظات"};
    quill.icon = {docs.url("/icons/quill.png"), feed::sha256_hex(icon), icon.size()};
    quill.source.value = ProductSource::KesmarkChannel{docs.url("/channel/beta/index.json")};
    native::testing::Build build = native::testing::quill_build();
    build.files.front().bytes = installer;
    native::testing::publish_channel(docs, key, {build}, now - 3'600, now + 86'400);
    installer_path = "/" + build.files.front().url;
    serve_installer(installer);

    publish("/repo/example.json", "example", {quill}, true);
    publish("/repo/kesmark.json", "kesmark", {}, false);

    fs::create_directories(system32());
    if (ts::running_under_wine()) {
      // Wine's own msiexec is kept aside (once: a test that ended early may have left the stand-in).
      if (!fs::exists(wine_msiexec())) fs::rename(system32() / "msiexec.exe", wine_msiexec());
      remove_stand_in_files();
      prefer_stand_in(true);
    }
    const char* stand_in = windows_build() ? "installer_stand_in.exe" : "installer_stand_in";
    fs::copy_file(own_folder() / ".." / ".." / "native" / stand_in, system32() / "msiexec.exe",
                  fs::copy_options::overwrite_existing);
    fs::permissions(system32() / "msiexec.exe", fs::perms::owner_all);

    settings = ui::default_settings();
    settings.language = "en";
    settings.close_to_tray = false;
    feed::RepositoryConfig example;
    example.id = "example";
    example.name = {"Example", "مثال"};
    example.url = docs.url("/repo/example.json");
    example.public_key = key.public_key_text();
    settings.kesmark.repositories.push_back(example);
    ASSERT_TRUE(windows_build() || !fs::exists(data())) << "left from an earlier run: " << data();
    ASSERT_TRUE(write_settings_file(settings_file(), settings).saved());
  }

  void TearDown() override {
    if (program.joinable()) {
      if (running()) ask_to_quit();
      program.join();
    }
    if (windows_build()) unregister_quill();
    if (ts::running_under_wine() && fs::exists(wine_msiexec())) {
      std::error_code ignored;
      fs::copy_file(wine_msiexec(), system32() / "msiexec.exe", fs::copy_options::overwrite_existing, ignored);
      remove_stand_in_files();
      prefer_stand_in(false);
    }
    if (HasFailure()) {
      std::cerr << "program log:\n"
                << read_file(data() / "logs" / "tolvane.log") << "\nlast widgets:\n"
                << read_file(widget_file());
    }
    // On Windows the program keeps its files in the user's own folders (those of the run's
    // Wine prefix): they go with the test.
    if (windows_build()) {
      std::error_code ignored;
      fs::remove_all(data(), ignored);
      fs::remove(settings_file(), ignored);
    }
  }

  void publish(const std::string& path, const std::string& id, std::vector<RepositoryProduct> products, bool sign) {
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    const std::string body = native::repository_testing::document_json(
        {id, "Repository " + id, now - 60, now + 86'400, std::move(products)});
    docs.put(path, body);
    if (sign) docs.put(path + ".sig", key.signature_file(body));
  }

  // How the installer's first answer goes: sent slowly, cut off half-way (the connection drops),
  // or held half-way until the client gives up on it (a pause lands there on any machine).
  enum class FirstAnswer { Slow, Dropped, Held };

  // The installer, resumable through Range; every answer after the first is sent slowly.
  void serve_installer(std::string bytes, FirstAnswer first = FirstAnswer::Slow) {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    docs.server().on("GET", installer_path, [bytes, first, answered](const ts::Request& request) {
      ts::Answer answer = ts::sent_slowly(ts::file_answer(request, bytes), 64 * 1024, 40ms);
      if (answered->exchange(true)) return answer;
      if (first == FirstAnswer::Dropped) return ts::dropped_after(std::move(answer), answer.body.size() / 2);
      if (first == FirstAnswer::Held) return ts::stalled_after(std::move(answer), answer.body.size() / 2, 60s);
      return answer;
    });
  }

  // The program's data folder and settings file: below the temporary home through XDG_DATA_HOME
  // and XDG_CONFIG_HOME on Linux; the user's known folders on Windows.
  fs::path data() const {
    if (windows_build()) {
      const Result<fs::path> local = platform::local_app_data_folder();
      return (local ? *local : home.path()) / "Tolvane";
    }
    return home.path() / "data" / "Tolvane";
  }
  fs::path settings_file() const {
    if (windows_build()) return settings_path().value_or(home.path() / "storage.txt");
    return settings_path_under(home.path() / "config");
  }
  // Where the program finds msiexec: below the made-up SystemRoot that it is handed. Wine gives
  // every process its own SystemRoot, so there the stand-in takes the place of Wine's msiexec in
  // the prefix's system folder while the test runs.
  fs::path system32() const {
    if (ts::running_under_wine()) {
      return platform::utf8_path(platform::environment_variable("SystemRoot").value_or("C:\\windows")) / "System32";
    }
    return home.path() / "Windows" / "System32";
  }
  fs::path wine_msiexec() const { return system32() / "msiexec.exe.wine"; }
  // Wine starts its own msiexec in place of the file in its system folder unless its settings
  // prefer the file.
  static void prefer_stand_in(bool prefer) {
    const std::unique_ptr<platform::Registry> registry = platform::open_system_registry();
    Result<std::unique_ptr<platform::RegistryKey>> overrides =
        registry->create_user_key("Software\\Wine\\DllOverrides");
    ASSERT_TRUE(overrides) << overrides.error();
    const Result<void> changed = prefer ? (*overrides)->write("msiexec.exe", platform::RegistryValue::text("native"))
                                        : (*overrides)->delete_value("msiexec.exe");
    EXPECT_TRUE(changed) << changed.error();
  }
  void remove_stand_in_files() const {
    std::error_code ignored;
    for (const char* name : {"calls.log", "hold", "running", "exit.txt"}) fs::remove(system32() / name, ignored);
  }
  fs::path widget_file() const { return home.path() / "widgets.txt"; }
  fs::path registry_file() const { return data() / "registry"; }

  // Registers quill as its package does while it installs: in the stand-in registry's file on
  // Linux, in the system's registry (that of the run's Wine prefix) on Windows.
  void register_quill() {
    if (!windows_build()) {
      write_file(registry_file(), registration_file("Quill"));
      return;
    }
    const fs::path file = home.path() / "quill.reg";
    write_file(file,
               "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\" + registration_key() +
                   "]\r\n\"DisplayName\"=\"Quill\"\r\n\"DisplayVersion\"=\"1.4.203\"\r\n\"Publisher\"=\"Kesmark\"\r\n");
    ASSERT_TRUE(run_reg({"import", text_of(file)})) << "quill's registration was not written";
  }
  // Takes the registration away, as the package's removal does.
  void unregister_quill() {
    if (!windows_build()) {
      fs::remove(registry_file());
      return;
    }
    (void)run_reg({"delete", "HKLM\\" + registration_key(), "/f"});
  }
  // Runs the system's reg tool; whether it ended with 0.
  static bool run_reg(std::vector<platform::Argument> args) {
    platform::Command command;
    command.program = "reg";
    command.args = std::move(args);
    Result<platform::ProcessOutcome> ran = platform::run_process(command, std::chrono::seconds(60));
    return ran && ran->status.success();
  }
  static std::string registration_key() {
    return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + std::string(kProductCode);
  }
  std::vector<std::string> msiexec_calls() const {
    std::vector<std::string> lines;
    std::istringstream log(read_file(system32() / "calls.log"));
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  // Starts the program and waits for its first drawn frame.
  void start_program() {
    port = free_port();
    ASSERT_NE(port, 0);
    const platform::Command command = program_command();
    ended = false;
    program = std::thread([this, command] {
      outcome = platform::run_process(command, program_limit);
      ended = true;
    });
    ASSERT_TRUE(wait_for([&] { return fs::exists(widget_file()) || !running(); }, 60s)) << "no frame drawn";
    ASSERT_TRUE(running()) << "the program ended: " << (outcome && *outcome ? outcome->value().error_output : "");
  }

  // How the program is started against the mirror, with its files below the temporary home and
  // `port` as its single-instance port; a second start of the same command meets the first one.
  platform::Command program_command() {
    platform::Command command;
    command.program = own_folder() / (windows_build() ? "tolvane_under_test.exe" : "tolvane_under_test");
    const auto set = [&](std::string name, std::string value) {
      command.environment.push_back({std::move(name), std::move(value)});
    };
    set("XDG_DATA_HOME", text_of(home.path() / "data"));
    set("XDG_CONFIG_HOME", text_of(home.path() / "config"));
    set("TOLVANE_INSTANCE_PORT", std::to_string(port));
    set("TOLVANE_ALLOW_UNSIGNED", "1");
    // The maker's channel and release information point at a closed local port.
    set("TOLVANE_FEED", "http://127.0.0.1:9");
    set("BRINDLE_LAUNCHER_FEED_URL", "http://127.0.0.1:9/v1/vellum_apps/release_info");
    set("TOLVANE_REPOSITORY", docs.url("/repo/kesmark.json"));
    set("SystemRoot", text_of(home.path() / "Windows"));
    set("TOLVANE_TEST_CA_FILE", text_of(docs.ca_file()));
    set("TOLVANE_TEST_WIDGET_LOG", text_of(widget_file()));
    set("TOLVANE_LOG", "warn,brindle_launcher=info,tolvane=debug");
    command.program = command.program.lexically_normal();
    if (!command_prefix.empty()) {
      command.args.insert(command.args.begin(), platform::path_text(command.program));
      command.args.insert(command.args.begin(), command_prefix.begin() + 1, command_prefix.end());
      command.program = command_prefix.front();
    }
    return command;
  }

  bool running() const { return program.joinable() && !ended; }

  // A newer launcher's hello on the single-instance port: the program quits and leaves its place.
  void ask_to_quit() {
    Result<platform::LoopbackStream> stream = platform::connect_loopback(port, 5s);
    if (stream) (void)stream->send_all(std::string(native::kHelloPrefix) + "99.0.0");
  }

  // Waits for the program to end and checks that it ended with 0.
  void expect_clean_exit() {
    ASSERT_TRUE(wait_for([&] { return !running(); }, 30s)) << "the program did not end";
    program.join();
    ASSERT_TRUE(outcome && *outcome) << (outcome ? outcome->error() : "");
    const platform::ProcessOutcome& ran = **outcome;
    EXPECT_FALSE(ran.timed_out);
    EXPECT_TRUE(ran.status.success()) << "exit " << ran.status.code << "\n" << ran.error_output;
  }

  std::string window_id() {
    std::string id = output_of("xdotool search --onlyvisible --name '^Tolvane$' 2>/dev/null | head -n1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
  }

  // The last logged frame, whole. The program replaces the log each frame; on Windows the replace
  // is not atomic for a reader (the name may be missing for a moment, or the file held by the
  // writer), so a read that finds no whole frame is tried again for a while before it counts.
  std::string frame_log() const {
    const auto give_up = std::chrono::steady_clock::now() + 1s;
    for (;;) {
      std::string log = read_file(widget_file());
      const bool whole = log.starts_with("#frame\t") && log.ends_with('\n');
      if (whole || std::chrono::steady_clock::now() >= give_up) return log;
      std::this_thread::sleep_for(2ms);
    }
  }
  std::vector<Widget> widgets() const { return parse_widgets(frame_log()); }

  // The last logged frame's header: its number, when it was drawn (microseconds of the system
  // clock since 1970) and, where the log says, the key transitions the program had taken by then.
  struct FrameHeader {
    std::uint64_t frame = 0;
    std::int64_t drawn = 0;
    std::optional<std::uint64_t> keys;
  };
  std::optional<FrameHeader> frame_header() const {
    const std::string log = frame_log();
    if (!log.starts_with("#frame\t")) return std::nullopt;
    std::istringstream fields(log.substr(7, log.find('\n') - 7));
    int width = 0;
    int height = 0;
    float scale = 0;
    FrameHeader header;
    if (!(fields >> width >> height >> scale >> header.frame >> header.drawn)) return std::nullopt;
    if (std::uint64_t keys = 0; fields >> keys) header.keys = keys;
    return header;
  }
  // The last logged frame's number and the key transitions the program had taken by then.
  struct FrameInput {
    std::uint64_t frame = 0;
    std::uint64_t keys = 0;
  };
  std::optional<FrameInput> frame_input() const {
    const std::optional<FrameHeader> header = frame_header();
    if (!header || !header->keys) return std::nullopt;
    return FrameInput{header->frame, *header->keys};
  }
  // Waits for the frame in which the program has taken `transitions` key transitions more than it
  // had at `before`. A key's press and release never share a frame, so that frame comes after the
  // one that read the key's press and shows what the key did. A key that never arrives fails.
  bool wait_for_keys(const FrameInput& before, std::uint64_t transitions, std::chrono::milliseconds limit = 30s) {
    return wait_for(
        [&] {
          const std::optional<FrameInput> now = frame_input();
          return now && now->keys >= before.keys + transitions;
        },
        limit);
  }

  // The first widget of the frame on screen that `match` picks, waiting for it.
  std::optional<Widget> find(const std::function<bool(const Widget&)>& match, std::chrono::milliseconds limit = 20s) {
    std::optional<Widget> found;
    wait_for(
        [&] {
          for (const Widget& w : widgets()) {
            if (match(w)) {
              found = w;
              return true;
            }
          }
          return false;
        },
        limit);
    return found;
  }
  static std::function<bool(const Widget&)> button(std::string text) {
    return [text](const Widget& w) { return w.role == "button" && w.enabled && (w.text == text || w.label == text); };
  }
  static std::function<bool(const Widget&)> showing(std::string text) {
    return [text](const Widget& w) {
      return w.text.find(text) != std::string::npos || w.label.find(text) != std::string::npos;
    };
  }

  // Presses and releases the left button over the widget's centre, in separate frames.
  void click(const Widget& w) {
    const int x = static_cast<int>((w.left + w.right) / 2);
    const int y = static_cast<int>((w.top + w.bottom) / 2);
    if (windows_build()) {
      drive_windows({"click", "Tolvane", std::to_string(x), std::to_string(y)});
      std::this_thread::sleep_for(120ms);
      return;
    }
    const std::string geometry = output_of("xdotool getwindowgeometry --shell " + window_id());
    int left = 0;
    int top = 0;
    std::istringstream lines(geometry);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("X=")) left = std::stoi(line.substr(2));
      if (line.starts_with("Y=")) top = std::stoi(line.substr(2));
    }
    xdotool("mousemove " + std::to_string(left + x) + " " + std::to_string(top + y));
    std::this_thread::sleep_for(120ms);
    xdotool("mousedown 1");
    std::this_thread::sleep_for(200ms);
    xdotool("mouseup 1");
    std::this_thread::sleep_for(120ms);
  }
  // Clicks the widget `match` picks once it has stopped moving (drawers and menus slide in).
  void click(const std::function<bool(const Widget&)>& match, const std::string& what) {
    std::optional<Widget> w = find(match);
    for (int settle = 0; w && settle < 40; ++settle) {
      std::this_thread::sleep_for(100ms);
      const std::optional<Widget> again = find(match, 2s);
      if (!again) break;
      const bool still = again->left == w->left && again->top == w->top && again->right == w->right;
      w = again;
      if (still) break;
    }
    ASSERT_TRUE(w) << "nothing to click for " << what;
    click(*w);
  }
  // Clicks until `done` holds: a press and release that fall between two frames of a busy
  // machine are lost to the toolkit, so a click whose effect does not show within `effect` is
  // given again.
  void click_until(const std::function<bool(const Widget&)>& match, const std::string& what,
                   const std::function<bool()>& done, std::chrono::milliseconds effect = 5s) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      click(match, what);
      if (HasFatalFailure() || wait_for(done, effect)) return;
    }
    FAIL() << "clicking " << what << " had no effect";
  }
  bool shows(const std::function<bool(const Widget&)>& match) { return find(match, 0ms).has_value(); }

  static void xdotool(const std::string& arguments) {
    EXPECT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
  }

  // Keeps the screen as `name`; what it shows must differ from the step before, and the window
  // must show something (a frame that never reached the screen leaves it as it was, or blank).
  void screenshot(const std::string& name) {
    std::this_thread::sleep_for(150ms);  // the frame after the last change
    const fs::path file = shots / (name + ".png");
    RgbaImage shot;
    bool taken = true;
    const bool changed = wait_for(
        [&] {
          shot = take_screenshot(file);
          taken = shot.width > 0;
          return !taken || shot.rgba != last_shot.rgba;
        },
        10s);
    if (!taken) return;
    EXPECT_TRUE(changed) << name << ": the screen did not change since the step before";
    EXPECT_TRUE(std::any_of(shot.rgba.begin(), shot.rgba.end(), [&](std::uint8_t c) { return c != shot.rgba.front(); }))
        << name << ": the screen is blank";
    last_shot = std::move(shot);
    // What the program drew in that frame, widget by widget, beside the picture.
    std::error_code ignored;
    fs::copy_file(widget_file(), shots / (name + ".widgets.txt"), fs::copy_options::overwrite_existing, ignored);
  }

  // The whole screen, kept in `file` and decoded; empty (with a failure) when it cannot be taken.
  RgbaImage take_screenshot(const fs::path& file) {
    if (windows_build()) {
      if (!drive_windows({"shot", text_of(file)})) return {};
    } else if (std::system(("import -window root '" + file.string() + "'").c_str()) != 0) {
      ADD_FAILURE() << "import did not take " << file;
      return {};
    }
    Result<RgbaImage> image = decode_png(read_file(file));
    if (!image) {
      ADD_FAILURE() << file << ": " << image.error();
      return {};
    }
    return std::move(*image);
  }

  std::string folder_;
  RgbaImage last_shot;
  // Quill's icon: one colour that nothing else on the screen has.
  static constexpr std::uint32_t kIconColour = 0xe0218a;
  // Takes the screen again as `name` until at least `count` of its pixels have `rgb` (a picture
  // that arrives after the list), within `limit`.
  bool screen_shows(std::uint32_t rgb, std::size_t count, const std::string& name,
                    std::chrono::milliseconds limit = 15s) {
    return wait_for(
        [&] {
          RgbaImage shot = take_screenshot(shots / (name + ".png"));
          if (shot.width > 0) last_shot = std::move(shot);
          return pixels_of(rgb) >= count;
        },
        limit);
  }
  // How many pixels of the last screenshot have `rgb`, give or take rounding.
  std::size_t pixels_of(std::uint32_t rgb) const {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 3 < last_shot.rgba.size(); i += 4) {
      bool near = true;
      for (int c = 0; c < 3; ++c)
        near = near && std::abs(int{last_shot.rgba[i + c]} - int((rgb >> (16 - 8 * c)) & 0xff)) <= 2;
      count += near ? 1 : 0;
    }
    return count;
  }
  ui::Settings settings;  // written to the settings file before the program starts
  // A program and its arguments that start the program under test (taskset, for one).
  std::vector<std::string> command_prefix;
  // How long the program may run before it is ended.
  std::chrono::seconds program_limit{180};
  ts::TempDir home;
  native::testing::DocumentServer docs;
  ts::TestKey key = ts::TestKey::generate(ts::KeyType::Ed25519);
  std::string installer = std::string(kInstallerSize, 'q');
  std::string installer_path;
  RepositoryProduct quill;
  fs::path shots;
  std::uint16_t port = 0;
  std::thread program;
  std::atomic<bool> ended{true};
  std::optional<Result<platform::ProcessOutcome>> outcome;
};

}  // namespace
}  // namespace tolvane::launcher
