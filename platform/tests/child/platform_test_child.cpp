// A small program that the process tests start. The first argument names what it does:
//   args                 prints each further argument as hex of its UTF-8 bytes, one per line
//   exit CODE            ends with CODE (decimal, up to 4294967295)
//   env NAME             prints the variable's value, or "<unset>"
//   cwd                  prints the current folder
//   spew BYTES           writes BYTES bytes to stdout and to stderr, interleaved, then ends with 0
//   echo-stdin           copies standard input to standard output
//   stderr TEXT CODE     writes TEXT to standard error and ends with CODE
//   sleep MS             sleeps MS milliseconds
//   touch PATH MS        sleeps MS milliseconds, then creates the file PATH
//   orphan MS            starts a copy of itself that sleeps MS milliseconds with the same
//                        standard streams, prints "started" and ends with 0 at once
//   signal NUMBER        (Linux) ends by raising the signal NUMBER

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "../hex.h"

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <unistd.h>

#include <csignal>
#endif

namespace {

#ifdef _WIN32
std::string to_utf8(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
  return out;
}

// The arguments as the system splits the command line, in UTF-8.
std::vector<std::string> arguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(to_utf8(wide[i]));
  LocalFree(wide);
  return out;
}

[[noreturn]] void exit_with(unsigned long code) { ExitProcess(static_cast<UINT>(code)); }

std::string environment(const std::string& name) {
  const int wn = MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, nullptr, 0);
  std::wstring wide(wn, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, wide.data(), wn);
  std::vector<wchar_t> value(32768);
  if (GetEnvironmentVariableW(wide.c_str(), value.data(), static_cast<DWORD>(value.size())) == 0 &&
      GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
    return "<unset>";
  }
  return to_utf8(value.data());
}

// Starts "<this program> sleep MS" with this process's standard streams.
bool start_sleeper(const std::string& ms) {
  wchar_t self[32768];
  GetModuleFileNameW(nullptr, self, 32768);
  std::wstring line = L"\"" + std::wstring(self) + L"\" sleep " + std::wstring(ms.begin(), ms.end());
  STARTUPINFOW info{};
  info.cb = sizeof(info);
  info.dwFlags = STARTF_USESTDHANDLES;
  info.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  info.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  info.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &info, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

void binary_streams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}
#else
std::vector<std::string> arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

[[noreturn]] void exit_with(unsigned long code) { std::_Exit(static_cast<int>(code)); }

std::string environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value == nullptr ? "<unset>" : value;
}

bool start_sleeper(const std::string& ms) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = '\0';
  const pid_t pid = fork();
  if (pid == 0) {
    execl(self, self, "sleep", ms.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid > 0;
}

void binary_streams() {}
#endif

void sleep_ms(const std::string& ms) { std::this_thread::sleep_for(std::chrono::milliseconds(std::stoul(ms))); }

}  // namespace

int main(int argc, char** argv) {
  binary_streams();
  const std::vector<std::string> args = arguments(argc, argv);
  if (args.size() < 2) return 100;
  const std::string& mode = args[1];
  if (mode == "args") {
    for (std::size_t i = 2; i < args.size(); ++i) std::printf("%s\n", tolvane::platform::test::hex(args[i]).c_str());
    return 0;
  }
  if (mode == "exit" && args.size() == 3) exit_with(std::stoul(args[2]));
  if (mode == "env" && args.size() == 3) {
    std::printf("%s", environment(args[2]).c_str());
    return 0;
  }
  if (mode == "cwd") {
    std::cout << reinterpret_cast<const char*>(std::filesystem::current_path().u8string().c_str());
    return 0;
  }
  if (mode == "spew" && args.size() == 3) {
    std::size_t left = std::stoul(args[2]);
    const std::string out_block(4096, 'o');
    const std::string err_block(4096, 'e');
    while (left > 0) {
      const std::size_t n = std::min(left, out_block.size());
      std::fwrite(out_block.data(), 1, n, stdout);
      std::fwrite(err_block.data(), 1, n, stderr);
      left -= n;
    }
    std::fflush(stdout);
    return 0;
  }
  if (mode == "echo-stdin") {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) std::fwrite(buffer, 1, n, stdout);
    return 0;
  }
  if (mode == "stderr" && args.size() == 4) {
    std::fprintf(stderr, "%s", args[2].c_str());
    std::fflush(stderr);
    exit_with(std::stoul(args[3]));
  }
  if (mode == "sleep" && args.size() == 3) {
    sleep_ms(args[2]);
    return 0;
  }
  if (mode == "touch" && args.size() == 4) {
    sleep_ms(args[3]);
    std::ofstream(std::filesystem::path(std::u8string(args[2].begin(), args[2].end()))) << "done";
    return 0;
  }
  if (mode == "orphan" && args.size() == 3) {
    if (!start_sleeper(args[2])) return 102;
    std::printf("started");
    std::fflush(stdout);
    return 0;
  }
#ifndef _WIN32
  if (mode == "signal" && args.size() == 3) {
    std::signal(std::stoi(args[2]), SIG_DFL);
    std::raise(std::stoi(args[2]));
  }
#endif
  return 101;
}
