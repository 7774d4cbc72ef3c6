#pragma once
// The fonts built into the program, as read-only bytes used in place: three variable fonts and a
// symbol fallback.

#include <cstdint>
#include <span>

namespace tolvane::ui {

std::span<const std::uint8_t> inter_font_data();       // Inter: opsz, wght
std::span<const std::uint8_t> archivo_font_data();     // Archivo: wght, wdth
std::span<const std::uint8_t> geist_mono_font_data();  // Geist Mono: wght
// DejaVu Sans: the shapes, dingbats and arrows the others lack (the navigation's "▦", "✦", "◌",
// the header's "⚙" and "⟳").
std::span<const std::uint8_t> symbol_font_data();

}  // namespace tolvane::ui
