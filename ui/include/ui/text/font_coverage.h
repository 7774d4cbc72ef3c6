#pragma once
// Which writing systems the faces of a font file can draw, checked against sample letters of
// fourteen scripts, and what the faces call themselves.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace tolvane::ui {

class OpenTypeFace;

enum class FontScript : std::uint8_t {
  Latin = 0,
  Arabic = 1,
  Hebrew = 2,
  Greek = 3,
  Cyrillic = 4,
  Armenian = 5,
  Georgian = 6,
  Devanagari = 7,
  Bengali = 8,
  Tamil = 9,
  Thai = 10,
  Han = 11,
  Kana = 12,
  Hangul = 13,
};

inline constexpr std::size_t kFontScriptCount = 14;

struct FontFaceReport {
  std::string family;                       // typographic family, else family, else "Unknown"
  std::string subfamily;                    // typographic subfamily, else subfamily, else "Regular"
  std::string full_name;                    // full name, else "<family> <subfamily>"
  std::vector<std::string> other_families;  // the other distinct family names
  std::optional<std::string> source;        // the file path given to inspect_font_file
  std::uint32_t face_index = 0;
  std::vector<FontScript> scripts;  // the covered scripts, in script order
  std::uint16_t weight = 400;       // usWeightClass
  bool italic = false;
  bool monospace = false;
  std::uint16_t family_class = 0;  // sFamilyClass: class high byte, subclass low byte
  std::array<std::uint8_t, 10> panose{};
};

// The letters a face must map to cover the script, in test order.
std::vector<char32_t> script_sample_chars(FontScript script);

// Whether the face's Unicode character map maps every sample letter of the script.
bool face_covers_script(const OpenTypeFace& face, FontScript script);

// The distinct, trimmed, non-empty names with the ID, English records first.
std::vector<std::string> face_names(const OpenTypeFace& face, std::uint16_t name_id);

// Describes one face; fails with the reader's message when it cannot be opened.
Result<FontFaceReport> inspect_font_face(std::span<const std::uint8_t> bytes, std::uint32_t face_index);

// Describes every face that can be opened, in face order, each with the source name. Fails with
// the last face's message when none can, or "the font file declares no faces".
Result<std::vector<FontFaceReport>> inspect_font_file(std::span<const std::uint8_t> bytes,
                                                      const std::optional<std::string>& source);

}  // namespace tolvane::ui
