#pragma once
// The Chinese, Japanese and Arabic fonts borrowed from the operating system, ready to register
// under the names "CJK" and "Arabic".

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/registered_font.h"

namespace tolvane::ui {

// Vertical metrics of a face as fractions of the em.
struct FontVerticalMetrics {
  float ascent = 0.0f;       // ascender / units per em
  float line_height = 0.0f;  // (ascender - descender + line gap) / units per em
};

// Both 0 when the face cannot be opened.
FontVerticalMetrics font_vertical_metrics(std::span<const std::uint8_t> bytes, std::uint32_t face_index);

// The CJK face a character needs: Japanese for kana, Chinese for Han ideographs, CJK punctuation
// and full-width forms; None for any other character.
CjkFontNeed cjk_need_of(char32_t c);

// A file that may hold a wanted CJK face.
struct CjkCandidate {
  std::filesystem::path path;
  std::string family;  // the wanted face's family name
};

// What the CJK search learns of a path without reading it.
struct FontFileStatus {
  bool regular_file = false;  // false for a folder or a symbolic link
  std::uintmax_t size = 0;
};

using FontFileReader = std::function<Result<std::vector<std::uint8_t>>(const std::filesystem::path&)>;

// The world as the CJK search sees it; tests replace each part.
struct CjkFontSources {
  // The system's fonts folder (platform::system_fonts_folder); none when it is not known.
  std::function<std::optional<std::filesystem::path>()> fonts_folder;
  // The system's font files holding a family, beyond the fonts folder (fontconfig).
  std::function<std::vector<std::filesystem::path>(std::string_view family)> system_font_files;
  std::function<std::optional<FontFileStatus>(const std::filesystem::path&)> status;  // none: unreadable
  FontFileReader read;
  std::span<const std::uint8_t> reference_font;  // the embedded Inter data, face 0
};

// The system's fonts folder, fontconfig and file system, measured against `reference_font`.
CjkFontSources system_cjk_font_sources(std::span<const std::uint8_t> reference_font);

// The files tried for a CJK need, in order: the Windows font files in the fonts folder (when it
// is known), then the system's files for the free families. Empty for CjkFontNeed::None.
std::vector<CjkCandidate> cjk_font_candidates(CjkFontNeed need, const CjkFontSources& sources);

// The first regular face of `family` among the file's faces 0 to 63, else its first face of that
// family (ASCII case ignored); none when no face has it.
std::optional<std::uint32_t> find_cjk_face(std::span<const std::uint8_t> bytes, std::string_view family);

// One search result per language code, kept for the life of the cache: a language searched once
// is never searched again, also when nothing was found. Safe to use from any thread; one search
// runs at a time.
class CjkFontCache {
 public:
  SharedRegisteredFont load(const LanguageCatalog& language, const CjkFontSources& sources);

 private:
  std::mutex mutex_;
  std::map<std::string, SharedRegisteredFont, std::less<>> fonts_;
};

// The system font for the language's CJK need, from the process-wide cache; null when the language
// needs none or none was found. `reference_font` is the embedded Inter data, whose ascent and line
// height the CJK face is shifted to match.
SharedRegisteredFont load_cjk_fonts(const LanguageCatalog& language, std::span<const std::uint8_t> reference_font);

// The files tried for the Arabic font, in order: the fixed file names in the fonts folder (when it
// is known), then the system's files for "Noto Sans Arabic".
std::vector<std::filesystem::path> arabic_font_candidates(
    const std::optional<std::filesystem::path>& fonts_folder,
    const std::function<std::vector<std::filesystem::path>(std::string_view family)>& system_font_files);

// The system's fonts folder (platform::system_fonts_folder); none when the system cannot say.
std::optional<std::filesystem::path> system_fonts_folder();

// The first face covering Arabic in the first candidate that has one; null when none has.
SharedRegisteredFont find_arabic_font(std::span<const std::filesystem::path> candidates, const FontFileReader& read);

// find_arabic_font over the system's candidates, read from disk; the system's font configuration
// is asked only when none of the fixed files has an Arabic face.
SharedRegisteredFont load_arabic_font();

// How many times this process has searched for its Arabic font (load_arabic_font).
int arabic_font_searches();

// The characters the Arabic font is read for: the Arabic script's, the joiners and direction marks
// (U+200C to U+200F) and the dotted circle that shaping puts lone marks on.
bool arabic_text_character(char32_t c);

// The system's font files holding a family (platform::font_files_for_family, fontconfig on Linux),
// counted: the lookup loads the font configuration.
std::vector<std::filesystem::path> system_font_files(std::string_view family);

// How many times this process has looked up a family through system_font_files.
int system_font_lookups();

// The Arabic font of this process: load_arabic_font, run once on first use.
SharedRegisteredFont arabic_font();

// Reads a whole file; the error text names the system's reason.
Result<std::vector<std::uint8_t>> read_font_file(const std::filesystem::path& path);

}  // namespace tolvane::ui
