// Feeds arbitrary bytes to the settings notation readers (the Settings record and the settings
// file's map) and checks that whatever they accept is written again and reads back the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/settings/settings_text.h"
#include "ui/settings/text_map.h"

namespace {

using namespace tolvane::ui;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

void check_settings(std::string_view text) {
  const tolvane::Result<Settings> settings = deserialize_settings(text);
  if (!settings) {
    // Every failure says where it happened.
    require(!settings.error().empty() && settings.error()[0] >= '1' && settings.error()[0] <= '9');
    return;
  }
  const tolvane::Result<std::string> written = serialize_settings(*settings);
  require(written.ok());
  const tolvane::Result<Settings> again = deserialize_settings(*written);
  require(again.ok() && *again == *settings);
  require(*serialize_settings(*again) == *written);
}

void check_map(std::string_view text) {
  const tolvane::Result<TextMap> map = read_text_map(text);
  if (!map) return;
  const tolvane::Result<std::string> written = write_text_map(*map, PrettyLayout{"\r\n", "    ", " "});
  require(written.ok());
  const tolvane::Result<TextMap> again = read_text_map(*written);
  require(again.ok() && *again == *map);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_settings(text);
  check_map(text);
  return 0;
}
