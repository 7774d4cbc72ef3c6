// Feeds arbitrary bytes to the JSON reader on its own, with and without a byte-order mark allowed
// and with the members of the top object skipped (the reader then checks their syntax only). A
// document read whole is read again with its top members skipped; both agree on being valid.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/json.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvane::model;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  JsonReadOptions options;
  options.allow_bom = size > 0 && data[size - 1] % 2 == 0;
  const tolvane::Result<JsonValue> whole = parse_json(text, options);
  if (whole) (void)describe_json(*whole);
  JsonReadOptions skipping = options;
  // Depth limits do not apply inside skipped members, so deeper documents may pass here.
  skipping.skip_member = [](std::size_t depth, std::string_view) { return depth == 1; };
  const tolvane::Result<JsonValue> skipped = parse_json(text, skipping);
  if (whole) require(static_cast<bool>(skipped));
  return 0;
}
