#pragma once
// The three variable fonts built into the program, as read-only bytes used in place.

#include <cstdint>
#include <span>

namespace tolvane::ui {

std::span<const std::uint8_t> inter_font_data();       // Inter: opsz, wght
std::span<const std::uint8_t> archivo_font_data();     // Archivo: wght, wdth
std::span<const std::uint8_t> geist_mono_font_data();  // Geist Mono: wght

}  // namespace tolvane::ui
