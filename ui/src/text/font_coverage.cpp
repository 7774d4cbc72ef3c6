/*
 * Reports what the faces of a font file are called, how they are styled and which scripts they can
 * write. inspect_font_file walks the face indices and calls inspect_font_face for each, which
 * opens the face and reads its names, its OS/2 and post tables and its character maps. Names pass
 * through face_names, which filters, orders and deduplicates them. A script counts as covered only
 * when all of its sample letters are mapped. Missing tables or names leave defaults in the report,
 * while a face that cannot be opened is an error.
 */
#include "ui/text/font_coverage.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/trim.h"
#include "opentype_bytes.h"
#include "ui/text/opentype_face.h"

namespace tolvane::ui {
namespace {

using opentype::u16_at;

// Both ends are included, so U'A' to U'Z' adds 26 letters.
void append_range(std::vector<char32_t>& letters, char32_t first, char32_t last) {
  for (char32_t c = first; c <= last; ++c) letters.push_back(c);
}

void append_text(std::vector<char32_t>& letters, std::u32string_view text) {
  letters.insert(letters.end(), text.begin(), text.end());
}

// A range without the listed letters.
void append_range_without(std::vector<char32_t>& letters, char32_t first, char32_t last,
                          std::initializer_list<char32_t> left_out) {
  for (char32_t c = first; c <= last; ++c) {
    if (std::find(left_out.begin(), left_out.end(), c) == left_out.end()) letters.push_back(c);
  }
}

// Platform 0 is Unicode in any encoding. On platform 3 (Windows), encoding 1 is accepted in any
// format, but encoding 10, the full Unicode range, only in formats 12 and 13. Other maps are
// refused because their codes need not be Unicode, and looking up a char32_t in them could hit the
// wrong glyph.
bool is_unicode_subtable(const CmapSubtable& subtable) {
  if (subtable.platform_id == 0) return true;
  if (subtable.platform_id != 3) return false;
  if (subtable.encoding_id == 1) return true;
  return subtable.encoding_id == 10 && (subtable.format == 12 || subtable.format == 13);
}

std::string trimmed(std::string_view text) { return std::string(trim_unicode_whitespace(text)); }

bool contains(const std::vector<std::string>& texts, std::string_view text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool any_nonzero(std::span<const std::uint8_t> data) {
  return std::any_of(data.begin(), data.end(), [](std::uint8_t b) { return b != 0; });
}

}  // namespace

// The letters a face must have to count for a script. One missing letter rules the script out in
// face_covers_script, so adding a rare letter here makes the test stricter for that script.
std::vector<char32_t> script_sample_chars(FontScript script) {
  std::vector<char32_t> letters;
  switch (script) {
    case FontScript::Latin:
      append_range(letters, U'A', U'Z');
      append_range(letters, U'a', U'z');
      break;
    case FontScript::Arabic:
      append_range(letters, 0x0621, 0x063A);
      append_range(letters, 0x0641, 0x064A);
      break;
    case FontScript::Hebrew:
      append_range(letters, 0x05D0, 0x05EA);
      break;
    case FontScript::Greek:
      // U+03A2 is an unassigned code point inside the Greek capitals. Left in, it would make fonts
      // with complete Greek fail the test.
      append_range_without(letters, 0x0391, 0x03A9, {0x03A2});
      append_range(letters, 0x03B1, 0x03C9);
      break;
    case FontScript::Cyrillic:
      append_range(letters, 0x0410, 0x044F);
      break;
    case FontScript::Armenian:
      append_range(letters, 0x0531, 0x0556);
      break;
    case FontScript::Georgian:
      append_range(letters, 0x10D0, 0x10F0);
      break;
    case FontScript::Devanagari:
      append_range(letters, 0x0905, 0x0939);
      break;
    case FontScript::Bengali:
      // The five omitted values are unassigned or lie outside the basic Bengali consonants;
      // requiring the unassigned ones would rule out good fonts.
      append_range_without(letters, 0x0995, 0x09B9, {0x09A9, 0x09B1, 0x09B3, 0x09B4, 0x09B5});
      break;
    case FontScript::Tamil:
      append_text(letters, U"அஆஇஈஉஊஎஏஐஒஓஔகஙசஞடணதநபமயரலவழளறன");
      break;
    case FontScript::Thai:
      append_range(letters, 0x0E01, 0x0E2E);
      break;
    case FontScript::Han:
      append_text(letters, U"一二三人大中日月山水木火土上下天");
      break;
    case FontScript::Kana:
      append_text(letters,
                  U"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをんアイウ"
                  U"エオカキクケコ");
      break;
    case FontScript::Hangul:
      append_text(letters, U"가나다라마바사아자차카타파하한국어");
      break;
  }
  return letters;
}

bool face_covers_script(const OpenTypeFace& face, FontScript script) {
  std::vector<CmapSubtable> unicode = face.cmap_subtables();
  std::erase_if(unicode, [](const CmapSubtable& subtable) { return !is_unicode_subtable(subtable); });
  // Without a Unicode map no letter can be looked up, so no script is covered.
  if (unicode.empty()) return false;
  for (const char32_t letter : script_sample_chars(script)) {
    // The subtables are pooled: one may map some letters and another the rest, and the script is
    // still covered.
    const bool mapped = std::any_of(unicode.begin(), unicode.end(),
                                    [&](const CmapSubtable& subtable) { return subtable.glyph(letter).has_value(); });
    if (!mapped) return false;
  }
  return true;
}

// Returns the distinct, non-empty names with this id. Names from the Unicode platform and US
// English ones (language 0x0409) come first, then the other languages, each group in table order.
// Callers take the front as the display name, so this order decides which language is shown.
std::vector<std::string> face_names(const OpenTypeFace& face, std::uint16_t name_id) {
  std::vector<std::string> english;
  std::vector<std::string> other;
  for (const NameRecord& record : face.name_records()) {
    if (record.name_id != name_id) continue;
    const bool unicode = record.platform_id == 0;
    const bool windows = record.platform_id == 3 && (record.encoding_id == 0 || record.encoding_id == 1);
    // Records of other platforms, such as Macintosh, are left out, as are Windows records in
    // encodings other than 0 (symbol) and 1.
    if (!unicode && !windows) continue;
    const std::optional<std::string> text = decode_name_record(record);
    if (!text) continue;
    std::string name = trimmed(*text);
    if (name.empty()) continue;
    (unicode || record.language_id == 0x0409 ? english : other).push_back(std::move(name));
  }
  std::vector<std::string> names;
  for (auto* group : {&english, &other}) {
    for (std::string& name : *group) {
      if (!contains(names, name)) names.push_back(std::move(name));
    }
  }
  return names;
}

Result<FontFaceReport> inspect_font_face(std::span<const std::uint8_t> bytes, std::uint32_t face_index) {
  Result<OpenTypeFace> opened = OpenTypeFace::open(bytes, face_index);
  if (!opened) return make_error(opened.error());
  const OpenTypeFace& face = *opened;

  FontFaceReport report;
  report.face_index = face_index;
  const std::vector<std::string> typographic = face_names(face, 16);
  const std::vector<std::string> legacy = face_names(face, 1);
  // A typographic family wins over a legacy one. That keeps a face with legacy name "Foo Light"
  // and typographic name "Foo" in the family "Foo", with "Foo Light" listed among the other
  // families.
  report.family = !typographic.empty() ? typographic.front() : !legacy.empty() ? legacy.front() : "Unknown";
  for (const auto* group : {&typographic, &legacy}) {
    for (const std::string& name : *group) {
      if (name != report.family && !contains(report.other_families, name)) report.other_families.push_back(name);
    }
  }
  const std::vector<std::string> typographic_sub = face_names(face, 17);
  const std::vector<std::string> legacy_sub = face_names(face, 2);
  report.subfamily = !typographic_sub.empty() ? typographic_sub.front()
                     : !legacy_sub.empty()    ? legacy_sub.front()
                                              : "Regular";
  const std::vector<std::string> full = face_names(face, 4);
  report.full_name = !full.empty() ? full.front() : report.family + " " + report.subfamily;

  if (const auto os2 = face.table("OS/2")) {
    report.weight = u16_at(*os2, 4).value_or(0);
    // The style flags take bytes 62 and 63, so 64 bytes are needed before the value may be
    // dereferenced. Bit 0 is the italic flag.
    if (os2->size() >= 64) report.italic = (*u16_at(*os2, 62) & 0x0001) != 0;
    // The family class is at byte 30 and the ten PANOSE bytes run from 32 to 41, hence the minimum
    // of 42.
    if (os2->size() >= 42) {
      report.family_class = *u16_at(*os2, 30);
      std::copy_n(os2->begin() + 32, report.panose.size(), report.panose.begin());
    }
  }
  // The post header is 32 bytes; a shorter table is not read.
  if (const auto post = face.table("post"); post && post->size() >= 32) {
    // Bytes 4 to 7 are the italic angle. A slant to the right is negative, so the test is for any
    // non-zero byte and not for a positive value. It can only set the italic flag, never clear the
    // one from OS/2.
    if (any_nonzero(post->subspan(4, 4))) report.italic = true;
    report.monospace = any_nonzero(post->subspan(12, 4));
  }
  for (std::size_t i = 0; i < kFontScriptCount; ++i) {
    const auto script = static_cast<FontScript>(i);
    if (face_covers_script(face, script)) report.scripts.push_back(script);
  }
  return report;
}

// Faces that fail are skipped as long as at least one can be reported. Only when none can does the
// caller get an error, namely the last failure seen.
Result<std::vector<FontFaceReport>> inspect_font_file(std::span<const std::uint8_t> bytes,
                                                      const std::optional<std::string>& source) {
  const std::uint32_t count = OpenTypeFace::face_count(bytes);
  std::vector<FontFaceReport> reports;
  std::optional<std::string> last_failure;
  for (std::uint32_t index = 0; index < count; ++index) {
    Result<FontFaceReport> report = inspect_font_face(bytes, index);
    if (!report) {
      // The header takes 12 bytes plus 4 for each face offset. In a 100-byte file a failure at
      // index 21 needs exactly 100 bytes and the walk goes on; at index 22 it would need 104 and
      // the walk ends.
      last_failure = report.error();
      // A count beyond what the header's offsets can hold ends the walk instead of trying
      // billions of faces that cannot exist.
      if (12 + std::uint64_t{4} * (index + 1) > bytes.size()) break;
      continue;
    }
    report->source = source;
    reports.push_back(std::move(*report));
  }
  if (!reports.empty()) return reports;
  if (last_failure) return make_error(*last_failure);
  return make_error("the font file declares no faces");
}

}  // namespace tolvane::ui
