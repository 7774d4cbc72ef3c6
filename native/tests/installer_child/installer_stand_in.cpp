// Stands in for msiexec in the install tests. Everything it does is set by files in its own folder:
//   calls.log   each run appends one line: its arguments joined by tabs
//   hold        while this file exists, the run waits before it ends (checked every 10 ms)
//   exit.txt    the exit code (decimal); 0 when the file is missing
// "running" is created while a run is under way and removed when it ends.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::absolute(fs::path(argv[0])).parent_path();
  std::ofstream(folder / "running").put('1');
  {
    std::string line;
    for (int i = 1; i < argc; ++i) {
      if (i > 1) line += '\t';
      line += argv[i];
    }
    std::ofstream log(folder / "calls.log", std::ios::app | std::ios::binary);
    log << line << '\n';
  }
  std::error_code ec;
  while (fs::exists(folder / "hold", ec)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  unsigned long code = 0;
  std::ifstream exit_file(folder / "exit.txt");
  if (exit_file) exit_file >> code;
  fs::remove(folder / "running", ec);
  return static_cast<int>(code);
}
