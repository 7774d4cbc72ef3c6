#include "platform/shell.h"

#include <cstdint>
#include <string>

#include "platform/process.h"
#include "session_bus_linux.h"

namespace tolvane::platform {

namespace {

// How long the file manager may take to answer before the folder is opened instead.
constexpr std::uint64_t kShowItemsTimeoutMicroseconds = 5'000'000;

// A file: address of an absolute path, every byte outside the unreserved set percent-encoded.
std::string file_uri(const std::filesystem::path& file) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : file.native()) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                       byte == '/' || byte == '-' || byte == '_' || byte == '.' || byte == '~';
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0x0F];
    }
  }
  return uri;
}

// Asks the session's file manager to show the file; false when none answers.
bool show_items(const std::filesystem::path& file) {
  Result<SessionBus> bus = open_session_bus(kShowItemsTimeoutMicroseconds);
  if (!bus) return false;
  BusError error;
  sd_bus_message* reply = nullptr;
  const std::string uri = file_uri(file);
  const int rc =
      sd_bus_call_method(bus->get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", &error.error, &reply, "ass", 1, uri.c_str(), "");
  sd_bus_message_unref(reply);
  return rc >= 0;
}

}  // namespace

Result<void> open_for_user(std::string_view target) {
  Command command;
  command.program = "xdg-open";
  command.args.emplace_back(target);
  return start_detached_process(command);
}

Result<void> reveal_in_file_manager(const std::filesystem::path& file) {
  const std::filesystem::path absolute = file.is_absolute() ? file : std::filesystem::absolute(file);
  if (show_items(absolute)) return {};
  return open_for_user(absolute.parent_path().native());
}

}  // namespace tolvane::platform
