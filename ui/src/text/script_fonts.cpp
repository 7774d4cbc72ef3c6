// Reading font files from disk, the vertical metrics of a face, and the Arabic font.

#include "ui/text/script_fonts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "bidi/bidi.h"
#include "opentype_bytes.h"
#include "platform/known_folders.h"
#include "platform/system_fonts.h"
#include "ui/text/font_coverage.h"
#include "ui/text/opentype_face.h"

namespace tolvane::ui {
namespace {

// Fields of tables whose length the caller has checked.
std::int16_t i16(std::span<const std::uint8_t> data, std::size_t offset) { return *opentype::i16_at(data, offset); }
std::uint16_t u16(std::span<const std::uint8_t> data, std::size_t offset) { return *opentype::u16_at(data, offset); }

// Tried in this order in the fonts folder on every system: the Windows files, then Debian's
// layout of /usr/share/fonts. Files that do not exist simply fail to read.
constexpr std::array<const char*, 5> kArabicFontFiles = {
    "tahoma.ttf",
    "segoeui.ttf",
    "truetype/noto/NotoSansArabic-Regular.ttf",
    "opentype/noto/NotoSansArabic-Regular.ttf",
    "truetype/dejavu/DejaVuSans.ttf",
};

std::atomic<int> arabic_searches{0};
std::atomic<int> font_family_lookups{0};

}  // namespace

CjkFontNeed cjk_need_of(char32_t c) {
  const auto in = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
  if (in(0x3040, 0x30FF) || in(0x31F0, 0x31FF) || in(0xFF66, 0xFF9F)) return CjkFontNeed::Japanese;
  if (in(0x3000, 0x303F) || in(0x3400, 0x4DBF) || in(0x4E00, 0x9FFF) || in(0xF900, 0xFAFF) || in(0xFF00, 0xFFEF) ||
      in(0x20000, 0x2FA1F)) {
    return CjkFontNeed::Chinese;
  }
  return CjkFontNeed::None;
}

FontVerticalMetrics font_vertical_metrics(std::span<const std::uint8_t> bytes, std::uint32_t face_index) {
  const Result<OpenTypeFace> face = OpenTypeFace::open(bytes, face_index);
  if (!face) return {};
  const std::uint16_t units_per_em = u16(face->head(), 18);
  if (units_per_em == 0) return {};

  const std::span<const std::uint8_t> hhea = face->hhea();
  // Empty when the face has no OS/2 table long enough to hold the fields read here.
  std::span<const std::uint8_t> os2;
  if (const auto table = face->table("OS/2"); table && table->size() >= 78) os2 = *table;
  const bool has_os2 = !os2.empty();
  const bool use_typo = has_os2 && (u16(os2, 62) & 0x0080) != 0;
  float ascender = 0;
  float descender = 0;
  float line_gap = 0;
  if (use_typo) {
    ascender = i16(os2, 68);
    descender = i16(os2, 70);
    line_gap = i16(os2, 72);
  } else {
    ascender = i16(hhea, 4);
    descender = i16(hhea, 6);
    line_gap = i16(hhea, 8);
    if (ascender == 0 && descender == 0 && has_os2) {
      ascender = i16(os2, 68);
      descender = i16(os2, 70);
      line_gap = i16(os2, 72);
      if (ascender == 0 && descender == 0) {
        ascender = u16(os2, 74);
        descender = -static_cast<float>(u16(os2, 76));
      }
    }
  }
  const float em = units_per_em;
  return {ascender / em, (ascender - descender + line_gap) / em};
}

Result<std::vector<std::uint8_t>> read_font_file(const std::filesystem::path& path) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const int error = errno != 0 ? errno : ENOENT;
    return make_error(std::error_code(error, std::generic_category()).message());
  }
  // Read in large blocks: CJK collections run to tens of megabytes.
  std::vector<std::uint8_t> bytes;
  std::array<char, 1 << 16> block;
  while (in) {
    in.read(block.data(), block.size());
    bytes.insert(bytes.end(), block.data(), block.data() + in.gcount());
  }
  if (in.bad()) return make_error(std::error_code(EIO, std::generic_category()).message());
  return bytes;
}

std::optional<std::filesystem::path> system_fonts_folder() {
  Result<std::filesystem::path> folder = platform::system_fonts_folder();
  if (!folder) return std::nullopt;
  return std::move(*folder);
}

std::vector<std::filesystem::path> arabic_font_candidates(
    const std::optional<std::filesystem::path>& fonts_folder,
    const std::function<std::vector<std::filesystem::path>(std::string_view family)>& system_font_files) {
  std::vector<std::filesystem::path> paths;
  if (fonts_folder) {
    for (const char* file : kArabicFontFiles) paths.push_back(*fonts_folder / file);
  }
  if (system_font_files) {
    for (std::filesystem::path& path : system_font_files("Noto Sans Arabic")) {
      if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(std::move(path));
    }
  }
  return paths;
}

SharedRegisteredFont find_arabic_font(std::span<const std::filesystem::path> candidates, const FontFileReader& read) {
  for (const std::filesystem::path& path : candidates) {
    Result<std::vector<std::uint8_t>> bytes = read(path);
    if (!bytes) continue;
    const Result<std::vector<FontFaceReport>> reports = inspect_font_file(*bytes, std::nullopt);
    if (!reports) continue;
    const auto arabic = std::find_if(reports->begin(), reports->end(), [](const FontFaceReport& report) {
      return std::find(report.scripts.begin(), report.scripts.end(), FontScript::Arabic) != report.scripts.end();
    });
    if (arabic == reports->end()) continue;
    auto font = std::make_shared<RegisteredFont>();
    font->face_index = arabic->face_index;
    font->bytes = FontBytes::owned(std::move(*bytes));
    return font;
  }
  return nullptr;
}

std::vector<std::filesystem::path> system_font_files(std::string_view family) {
  ++font_family_lookups;
  return platform::font_files_for_family(family);
}

int system_font_lookups() { return font_family_lookups.load(); }

SharedRegisteredFont load_arabic_font() {
  ++arabic_searches;
  // The fixed files first, on their own: asking the font configuration means loading it, which
  // costs more than reading the file it would name, so it is asked only when none of them will do.
  const std::optional<std::filesystem::path> folder = system_fonts_folder();
  const std::vector<std::filesystem::path> fixed = arabic_font_candidates(folder, nullptr);
  if (SharedRegisteredFont font = find_arabic_font(fixed, read_font_file)) return font;
  const std::vector<std::filesystem::path> all = arabic_font_candidates(folder, system_font_files);
  return find_arabic_font(std::span(all).subspan(std::min(fixed.size(), all.size())), read_font_file);
}

int arabic_font_searches() { return arabic_searches.load(); }

bool arabic_text_character(char32_t c) {
  return bidi::in_arabic_ranges(c) || (c >= 0x200C && c <= 0x200F) || c == 0x25CC;
}

SharedRegisteredFont arabic_font() {
  // kArabicFont: filled by the first caller (the first font installation), read by all later ones.
  static const SharedRegisteredFont kArabicFont = load_arabic_font();
  return kArabicFont;
}

}  // namespace tolvane::ui
