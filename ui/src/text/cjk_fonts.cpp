// The system's Chinese and Japanese fonts: candidates, the face search and the cache.

#include <algorithm>
#include <array>
#include <string>

#include "base/ascii.h"
#include "platform/log.h"
#include "platform/path_text.h"
#include "ui/log_targets.h"
#include "ui/text/opentype_face.h"
#include "ui/text/script_fonts.h"

namespace tolvane::ui {
namespace {

constexpr std::string_view kLogTarget = log_targets::kSystemFonts;
constexpr std::uintmax_t kMaxFontFileSize = 104'857'600;  // 100 MiB bounds the memory of one candidate
// Indices start at 0, so face 63 is the last one tried. This bounds the work on a file whose faces
// keep opening.
constexpr std::uint32_t kMaxScannedFaces = 64;

struct FontFileName {
  const char* file;
  const char* family;
};

// What one CJK need searches for.
struct CjkNeedTable {
  std::span<const FontFileName> fonts_folder;  // files of the Windows Fonts folder
  std::span<const char* const> free_families;  // families the system's font configuration may hold
  const char* language_word;
  const char* listed_names;  // the names the final warning lists
};

// Array order is preference: search stops at the first file that yields a face, so Microsoft YaHei
// is tried before SimSun. The family must match a name inside the font, so a file with the right
// file name alone is not enough.
constexpr std::array<FontFileName, 2> kChineseFiles = {{{"msyh.ttc", "Microsoft YaHei"}, {"simsun.ttc", "SimSun"}}};
constexpr std::array<const char*, 2> kChineseFamilies = {"Noto Sans CJK SC", "WenQuanYi Zen Hei"};
constexpr std::array<FontFileName, 3> kJapaneseFiles = {
    {{"YuGothR.ttc", "Yu Gothic"}, {"meiryo.ttc", "Meiryo"}, {"msgothic.ttc", "MS Gothic"}}};
constexpr std::array<const char*, 4> kJapaneseFamilies = {"Noto Sans CJK JP", "Noto Sans JP", "IPAGothic",
                                                          "TakaoGothic"};

// The spans in the result view the constexpr arrays above, so the table stays valid after the
// return. CjkFontNeed::None gives no table, and the callers then stop early without a warning.
std::optional<CjkNeedTable> need_table(CjkFontNeed need) {
  switch (need) {
    case CjkFontNeed::Chinese:
      return CjkNeedTable{kChineseFiles, kChineseFamilies, "Chinese",
                          "PingFang SC, Hiragino Sans GB, Heiti SC, Microsoft YaHei, SimSun, Noto Sans CJK SC and "
                          "WenQuanYi"};
    case CjkFontNeed::Japanese:
      return CjkNeedTable{kJapaneseFiles, kJapaneseFamilies, "Japanese",
                          "Hiragino Sans, Yu Gothic, Meiryo, MS Gothic, Noto Sans CJK JP, Noto Sans JP, IPAGothic "
                          "and TakaoGothic"};
    case CjkFontNeed::None:
      break;
  }
  return std::nullopt;
}

bool any_equals(const std::vector<std::string>& names, std::string_view wanted) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& name) { return equals_ignoring_ascii_case(name, wanted); });
}

// Fills the "{}" marks from left to right: "no {} face in {}" with "SimSun" and "a.ttc" becomes
// "no SimSun face in a.ttc". Inserted text is not scanned again, so braces inside a path stay as
// they are. Marks left over when the values run out are copied literally.
std::string format_message(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string message;
  auto value = values.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "{}") == 0 && value != values.end()) {
      message.append(*value++);
      // Skips the closing brace; the loop's own step has the opening one.
      ++i;
    } else {
      message.push_back(text[i]);
    }
  }
  return message;
}

// Examines the path itself and not a link's target, so a symbolic link does not count as a regular
// file and search passes over it. The size is asked for only when the file is regular.
std::optional<FontFileStatus> disk_status(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (error) return std::nullopt;
  FontFileStatus result;
  result.regular_file = std::filesystem::is_regular_file(status);
  if (result.regular_file) {
    result.size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
  }
  return result;
}

// The registration of the chosen face, shifted so that its ascent and line height sit where the
// reference font's would.
SharedRegisteredFont build_cjk_font(std::vector<std::uint8_t> bytes, std::uint32_t face_index,
                                    std::span<const std::uint8_t> reference_font) {
  // Both metrics must be read before the bytes are moved into the font below, since afterwards the
  // vector no longer holds the file.
  const FontVerticalMetrics reference = font_vertical_metrics(reference_font, 0);
  const FontVerticalMetrics chosen = font_vertical_metrics(bytes, face_index);
  auto font = std::make_shared<RegisteredFont>();
  font->face_index = face_index;
  font->tweak.scale = 1.0f;
  // The first term lines up the ascents, the second adds half the difference in line height. With
  // a reference of ascent 0.95 and line height 1.2 and a chosen face of 0.85 and 1.4, the factor
  // is 0.1 + 0.5 * 0.2 = 0.2.
  font->tweak.y_offset_factor =
      (reference.ascent - chosen.ascent) + 0.5f * (chosen.line_height - reference.line_height);
  font->tweak.y_offset = 0.0f;
  font->variations.push_back({{'w', 'g', 'h', 't'}, 400.0f});
  font->bytes = FontBytes::owned(std::move(bytes));
  return font;
}

// Walks the candidates in order and returns the first one that exists, is small enough, can be
// read and holds a face of the wanted family. A candidate that fails one of these steps is passed
// over, so one bad file does not end the search. Null means no CJK need or no match.
SharedRegisteredFont search(const LanguageCatalog& language, const CjkFontSources& sources) {
  const std::optional<CjkNeedTable> table = need_table(language.cjk_fonts);
  if (!table) return nullptr;
  for (const CjkCandidate& candidate : cjk_font_candidates(language.cjk_fonts, sources)) {
    const std::string path = platform::path_text(candidate.path);
    const std::optional<FontFileStatus> status = sources.status(candidate.path);
    if (!status || !status->regular_file) continue;
    // Checked before the read, so that a file reported as oversized is not loaded into memory. A
    // file of exactly the limit still passes.
    if (status->size > kMaxFontFileSize) {
      platform::log(
          platform::LogLevel::Warn, kLogTarget,
          format_message("{} is too large to load as a font ({} bytes)", {path, std::to_string(status->size)}));
      continue;
    }
    Result<std::vector<std::uint8_t>> bytes = sources.read(candidate.path);
    if (!bytes) {
      platform::log(platform::LogLevel::Warn, kLogTarget,
                    format_message("couldn't read {}: {}", {path, bytes.error()}));
      continue;
    }
    // The file name is only a hint: a file without the wanted family is dropped here, and a
    // collection gets the index of its matching face.
    const std::optional<std::uint32_t> face = find_cjk_face(*bytes, candidate.family);
    if (!face) {
      platform::log(platform::LogLevel::Debug, kLogTarget,
                    format_message("no {} face in {}", {candidate.family, path}));
      continue;
    }
    platform::log(platform::LogLevel::Info, kLogTarget,
                  format_message("{} text uses {} from {} (face {})",
                                 {table->language_word, candidate.family, path, std::to_string(*face)}));
    return build_cjk_font(std::move(*bytes), *face, sources.reference_font);
  }
  platform::log(
      platform::LogLevel::Warn, kLogTarget,
      format_message("no {} font found on this system (looked for {})", {table->language_word, table->listed_names}));
  return nullptr;
}

}  // namespace

// Binds the search to the real system. The search reaches folders and files only through these
// functions, so other sources can be passed in their place.
CjkFontSources system_cjk_font_sources(std::span<const std::uint8_t> reference_font) {
  return CjkFontSources{system_fonts_folder, system_font_files, disk_status, read_font_file, reference_font};
}

// Lists paths without checking that they exist; search does that. Files of the fonts folder come
// before those found by family name, and each group keeps its table's order, which decides what
// search prefers. A source function that is not set adds nothing.
std::vector<CjkCandidate> cjk_font_candidates(CjkFontNeed need, const CjkFontSources& sources) {
  std::vector<CjkCandidate> candidates;
  const std::optional<CjkNeedTable> table = need_table(need);
  if (!table) return candidates;
  if (const std::optional<std::filesystem::path> folder =
          sources.fonts_folder ? sources.fonts_folder() : std::nullopt) {
    for (const FontFileName& font : table->fonts_folder) candidates.push_back({*folder / font.file, font.family});
  }
  if (sources.system_font_files) {
    for (const char* family : table->free_families) {
      for (std::filesystem::path& path : sources.system_font_files(family))
        candidates.push_back({std::move(path), family});
    }
  }
  return candidates;
}

// Returns the first face of the family that is named "regular", or else the family's first face.
// If faces 0 and 2 carry the family and only 2 is regular, the result is 2; if neither is, it is
// 0. Names are compared without regard to ASCII case.
std::optional<std::uint32_t> find_cjk_face(std::span<const std::uint8_t> bytes, std::string_view family) {
  // Name ids 16 and 17 hold the typographic family and subfamily, 1 and 2 the legacy ones. A match
  // in either kind is enough.
  static constexpr std::array<std::uint16_t, 2> kFamilyIds = {16, 1};
  static constexpr std::array<std::uint16_t, 2> kSubfamilyIds = {17, 2};
  std::optional<std::uint32_t> fallback;
  for (std::uint32_t index = 0; index < kMaxScannedFaces; ++index) {
    const Result<OpenTypeFace> face = OpenTypeFace::open(bytes, index);
    // An index that does not open ends the walk, as it does past the last face. A fallback found
    // earlier is still returned.
    if (!face) break;
    if (!any_equals(name_table_strings(*face, kFamilyIds), family)) continue;
    if (any_equals(name_table_strings(*face, kSubfamilyIds), "regular")) return index;
    if (!fallback) fallback = index;
  }
  return fallback;
}

SharedRegisteredFont CjkFontCache::load(const LanguageCatalog& language, const CjkFontSources& sources) {
  // Held for the whole search, so that two callers never search at once. A std::mutex is never
  // left poisoned by an exception elsewhere: the lock guard releases it on unwinding.
  const std::lock_guard lock(mutex_);
  // A hit ignores the sources passed in. The stored value may be null, which is a valid answer and
  // not a miss.
  if (const auto cached = fonts_.find(language.code); cached != fonts_.end()) return cached->second;
  SharedRegisteredFont font = search(language, sources);
  // A null result is stored too, so a failed search and its warning are not repeated for this
  // language. A font installed later is not picked up by this cache.
  fonts_.emplace(std::string(language.code), font);
  return font;
}

SharedRegisteredFont load_cjk_fonts(const LanguageCatalog& language, std::span<const std::uint8_t> reference_font) {
  // cjk_font_cache: one entry per language asked for, for the life of the process.
  static CjkFontCache cjk_font_cache;
  // The reference font matters only on the first call for a language code; later calls get the
  // font already fitted to that first reference.
  return cjk_font_cache.load(language, system_cjk_font_sources(reference_font));
}

}  // namespace tolvane::ui
