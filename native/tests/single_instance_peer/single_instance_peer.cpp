// A launcher stand-in for the single-instance tests: it settles the single-instance question on a
// given port with a given version, as the program does at start-up, and reports on standard
// output what happened and which requests its listener delivered.
//
//   single_instance_peer <port> <version|none> <ready-file> [stubborn]
//
// It writes "listening" or "no listener" (or "exit") to the ready file once acquire returns, then
// prints one line per request ("show", "quit"). It ends after a Quit, or after the second one when
// "stubborn" is given, and in any case after 30 seconds.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "model/version.h"
#include "native/single_instance/single_instance.h"

namespace {

// Written beside the file and renamed over it, so that the test never reads half a word.
void report(const std::filesystem::path& ready, const char* what) {
  const std::filesystem::path part = ready.string() + ".part";
  std::ofstream(part, std::ios::binary | std::ios::trunc) << what;
  std::filesystem::rename(part, ready);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvane::native;
  if (argc < 4) return 2;
  InstanceLink link;
  link.port = static_cast<std::uint16_t>(std::atoi(argv[1]));
  link.own_version = std::string(argv[2]) == "none" ? std::nullopt : tolvane::model::parse_version(argv[2]);
  link.port_wait = std::chrono::milliseconds(1500);
  const std::filesystem::path ready = argv[3];
  const bool stubborn = argc > 4 && std::string(argv[4]) == "stubborn";

  InstanceOutcome outcome = acquire_single_instance(std::make_shared<WakeSlot>(), link);
  if (std::holds_alternative<InstanceExit>(outcome)) {
    std::puts("exit");
    report(ready, "exit");
    return 0;
  }
  Receiver<InstanceRequest>& requests = std::get<Receiver<InstanceRequest>>(outcome);
  if (!requests.has_senders()) {
    std::puts("no listener");
    report(ready, "no listener");
    return 0;
  }
  report(ready, "listening");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int quits_to_ignore = stubborn ? 1 : 0;
  for (;;) {
    Received<InstanceRequest> next = requests.receive_until(end);
    if (next.status != ReceiveStatus::Value) return 3;
    const bool quit = *next.value == InstanceRequest::Quit;
    std::puts(quit ? "quit" : "show");
    std::fflush(stdout);
    if (quit && quits_to_ignore-- == 0) return 0;
  }
}
