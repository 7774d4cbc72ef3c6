/*
 * Gives access to the font files built into the program, as byte spans over the embedded strings
 * without copying them.
 */
#include "ui/text/embedded_fonts.h"

#include <string_view>

namespace tolvane::ui {
namespace fonts {
// Made at build time from the font files (cmake/embed.cmake).
extern const std::string_view inter;
extern const std::string_view archivo;
extern const std::string_view geist_mono;
extern const std::string_view symbols;
}  // namespace fonts

namespace {
std::span<const std::uint8_t> as_bytes(std::string_view data) {
  // The length comes from the view and not from a terminator, so zero bytes inside a font do not
  // cut it short.
  return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}
}  // namespace

std::span<const std::uint8_t> inter_font_data() { return as_bytes(fonts::inter); }
std::span<const std::uint8_t> archivo_font_data() { return as_bytes(fonts::archivo); }
std::span<const std::uint8_t> geist_mono_font_data() { return as_bytes(fonts::geist_mono); }
std::span<const std::uint8_t> symbol_font_data() { return as_bytes(fonts::symbols); }

}  // namespace tolvane::ui
