// Feeds arbitrary bytes to the resolution of a redirect's location: the first line is the address
// the answer came from (a fixed https address when it is empty), the rest the location header. A
// resolved address is http or https and holds no control character or space, so it can neither
// leave the web nor split a request line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "native/http/http_client.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = text.find('\n');
  std::string base(text.substr(0, line_end == std::string_view::npos ? 0 : line_end));
  if (base.empty() || base.find('\0') != std::string::npos) base = "https://example.com/apps/a?b=c";
  const std::string_view location = line_end == std::string_view::npos ? text : text.substr(line_end + 1);
  const std::optional<std::string> resolved = tolvane::native::resolve_location(base, location);
  if (!resolved) return 0;
  require(resolved->rfind("http://", 0) == 0 || resolved->rfind("https://", 0) == 0);
  for (const char c : *resolved) {
    const auto byte = static_cast<unsigned char>(c);
    require(byte > 0x20 && byte != 0x7F);
  }
  return 0;
}
