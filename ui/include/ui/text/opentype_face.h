#pragma once
// Our OpenType reader: one face of a font file or collection, its table directory and the few
// tables the program reads (name, cmap, head, hhea, OS/2, post).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tolvane::ui {

// One record of the name table, its text still encoded.
struct NameRecord {
  std::uint16_t platform_id = 0;
  std::uint16_t encoding_id = 0;
  std::uint16_t language_id = 0;
  std::uint16_t name_id = 0;
  std::span<const std::uint8_t> text;
};

// One subtable of the character map.
struct CmapSubtable {
  std::uint16_t platform_id = 0;
  std::uint16_t encoding_id = 0;
  std::uint16_t format = 0;
  std::span<const std::uint8_t> data;  // from the format field to the end of the cmap table

  // The glyph this subtable maps the code point to; none when it maps it to nothing (or to the
  // missing glyph 0), or when the format is not one the reader knows (0, 2, 4, 6, 10, 12, 13).
  std::optional<std::uint16_t> glyph(char32_t code_point) const;
};

// A face opened in borrowed bytes, which must outlive it.
class OpenTypeFace {
 public:
  // Opens face `face_index` (0 for a plain font file). Fails with "unknown magic", "face index is
  // out of bounds", "the head table is missing or malformed", "the hhea table is missing or
  // malformed", "the maxp table is missing or malformed" or "malformed font".
  static Result<OpenTypeFace> open(std::span<const std::uint8_t> bytes, std::uint32_t face_index);

  // How many faces the bytes hold: the count of a "ttcf" collection header, else 1.
  static std::uint32_t face_count(std::span<const std::uint8_t> bytes);

  // A table's bytes by its four-letter tag; none when the directory lacks it or it lies outside
  // the file.
  std::optional<std::span<const std::uint8_t>> table(std::string_view tag) const;

  std::span<const std::uint8_t> head() const { return head_; }
  std::span<const std::uint8_t> hhea() const { return hhea_; }

  // The name records in table order, up to the first one with a platform above 4 or whose text
  // lies outside the string storage.
  std::vector<NameRecord> name_records() const;

  // The character map's subtables in table order; empty without a cmap.
  std::vector<CmapSubtable> cmap_subtables() const;

 private:
  OpenTypeFace() = default;

  std::span<const std::uint8_t> bytes_;
  std::span<const std::uint8_t> directory_;  // the table records
  std::span<const std::uint8_t> head_;
  std::span<const std::uint8_t> hhea_;
};

// A name record's text, decoded: UTF-16BE on the Unicode and Windows platforms, ASCII on the
// Macintosh platform; none when it does not decode.
std::optional<std::string> decode_name_record(const NameRecord& record);

// Every name with one of the IDs, for each ID in the order given, in table order, of any platform,
// encoding and language (records that do not decode are left out).
std::vector<std::string> name_table_strings(const OpenTypeFace& face, std::span<const std::uint16_t> name_ids);

}  // namespace tolvane::ui
