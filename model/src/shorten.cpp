#include "model/shorten.h"

namespace tolvane::model {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string shorten_text(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  // The byte at `cut` starts the first character left out; a continuation byte there means the
  // character before it straddles the limit.
  std::size_t cut = limit;
  while (cut > 0 && is_continuation(text[cut])) --cut;
  std::string shortened(text.substr(0, cut));
  shortened += kEllipsis;
  return shortened;
}

}  // namespace tolvane::model
