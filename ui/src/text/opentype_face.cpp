/*
 * Reads a font in place: picks a face from a single font or a collection, finds its tables by tag,
 * and extracts names and character maps. open() checks the table directory and the tables later
 * code reads at fixed offsets; name_records() and cmap_subtables() then go through table() and
 * stop at the first record they cannot read. A CmapSubtable chooses a lookup function by its
 * format. Faces, records and subtables are views, so the font bytes must outlive them; only
 * decoded names are copies.
 */
#include "ui/text/opentype_face.h"

#include <algorithm>

#include "opentype_bytes.h"
#include "platform/utf16.h"

namespace tolvane::ui {
namespace {

using opentype::slice;
using opentype::u16_at;
using opentype::u32_at;

constexpr std::uint32_t tag_value(std::string_view tag) {
  std::uint32_t value = 0;
  // Packs the tag as it reads from the file in big-endian order, so tags compare as integers:
  // "OTTO" is 0x4F54544F. Shorter tags are padded with spaces.
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<std::uint8_t>(i < tag.size() ? tag[i] : ' ');
  return value;
}

constexpr std::uint32_t kCollectionTag = tag_value("ttcf");

bool known_sfnt_version(std::uint32_t version) {
  return version == 0x00010000 || version == tag_value("OTTO") || version == tag_value("true");
}

constexpr std::size_t kTableRecordSize = 16;

// Format 0: one glyph byte per code below 256.
std::optional<std::uint16_t> lookup_format0(std::span<const std::uint8_t> data, char32_t cp) {
  if (cp > 0xFF) return std::nullopt;
  // The glyph bytes follow a 6-byte header, so code 0x41 is at byte 71. Glyph 0 means missing and
  // counts as no mapping.
  if (6 + cp >= data.size() || data[6 + cp] == 0) return std::nullopt;
  return data[6 + cp];
}

// Format 2: high-byte mapping through sub-headers, for one- and two-byte codes.
std::optional<std::uint16_t> lookup_format2(std::span<const std::uint8_t> data, char32_t cp) {
  if (cp > 0xFFFF) return std::nullopt;
  const std::size_t keys = 6;
  const std::size_t headers = keys + 256 * 2;
  const auto high = static_cast<std::size_t>(cp >> 8);
  const auto low = static_cast<std::uint16_t>(cp & 0xFF);
  // Sub-header 0 serves the one-byte codes; a two-byte code picks its own through the key of its
  // high byte.
  std::size_t header_index = 0;
  std::uint16_t byte = 0;
  if (cp < 0x100) {
    const auto key = u16_at(data, keys + cp * 2);
    if (!key || *key != 0) return std::nullopt;  // the byte starts a two-byte code
    byte = static_cast<std::uint16_t>(cp);
  } else {
    const auto key = u16_at(data, keys + high * 2);
    if (!key || *key == 0) return std::nullopt;  // the high byte is a one-byte code
    // A key holds the sub-header's index times 8, its byte offset: key 16 means sub-header 2.
    header_index = *key / 8;
    byte = low;
  }
  const std::size_t header = headers + header_index * 8;
  const auto first = u16_at(data, header);
  const auto count = u16_at(data, header + 2);
  const auto delta = u16_at(data, header + 4);
  const auto range_offset = u16_at(data, header + 6);
  if (!first || !count || !delta || !range_offset) return std::nullopt;
  // Widened to 32 bits, so that a first code plus count above 0xFFFF does not wrap and shut out
  // valid bytes.
  if (byte < *first || byte >= std::uint32_t{*first} + *count) return std::nullopt;
  // idRangeOffset counts from its own position to the glyph of firstCode.
  const auto glyph = u16_at(data, header + 6 + *range_offset + std::size_t{2} * (byte - *first));
  if (!glyph || *glyph == 0) return std::nullopt;
  // The delta is signed in the font but added modulo 65536, so unsigned reading works: glyph 5
  // with delta 0xFFFF gives 4. It applies only to a nonzero stored glyph.
  return static_cast<std::uint16_t>(*glyph + *delta);
}

// Format 4: segments of the Basic Multilingual Plane, searched by their end codes.
std::optional<std::uint16_t> lookup_format4(std::span<const std::uint8_t> data, char32_t cp) {
  if (cp > 0xFFFF) return std::nullopt;
  const auto seg_count_x2 = u16_at(data, 6);
  if (!seg_count_x2) return std::nullopt;
  const std::size_t segments = *seg_count_x2 / 2;
  const std::size_t ends = 14;
  // The extra 2 skips the padding field between the end codes and the start codes.
  const std::size_t starts = ends + segments * 2 + 2;
  const std::size_t deltas = starts + segments * 2;
  const std::size_t range_offsets = deltas + segments * 2;
  // One check covers all four arrays, which is what lets the reads below dereference without
  // testing. With 2 segments the ends start at 14, the starts at 20, the deltas at 24 and the
  // range offsets at 28, so 32 bytes are needed.
  if (!slice(data, ends, range_offsets + segments * 2 - ends)) return std::nullopt;
  std::size_t lo = 0;
  std::size_t hi = segments;
  while (lo < hi) {  // the first segment whose end is at or above the code point
    const std::size_t mid = lo + (hi - lo) / 2;
    if (*u16_at(data, ends + mid * 2) < cp)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == segments) return std::nullopt;
  const std::uint16_t start = *u16_at(data, starts + lo * 2);
  // The search looked at end codes only, so the character may still fall in the gap before this
  // segment.
  if (cp < start) return std::nullopt;
  const std::uint16_t delta = *u16_at(data, deltas + lo * 2);
  const std::size_t range_offset_at = range_offsets + lo * 2;
  const std::uint16_t range_offset = *u16_at(data, range_offset_at);
  std::uint16_t glyph = 0;
  if (range_offset == 0) {
    // Truncation to 16 bits is part of the mapping: 0x41 with delta 0xFFE0 sums to 0x10021 and
    // gives glyph 0x21.
    glyph = static_cast<std::uint16_t>(cp + delta);
  } else {
    // The range offset counts from its own position in the table, not from the start of the glyph
    // array, so that position must be added back. This read may lie beyond the arrays checked
    // above and is tested by itself.
    const auto stored = u16_at(data, range_offset_at + range_offset + 2 * (cp - start));
    if (!stored || *stored == 0) return std::nullopt;
    glyph = static_cast<std::uint16_t>(*stored + delta);
  }
  if (glyph == 0) return std::nullopt;
  return glyph;
}

// Format 6: a dense array from a first code.
std::optional<std::uint16_t> lookup_format6(std::span<const std::uint8_t> data, char32_t cp) {
  const auto first = u16_at(data, 6);
  const auto count = u16_at(data, 8);
  if (!first || !count || cp < *first || cp >= std::uint32_t{*first} + *count) return std::nullopt;
  const auto glyph = u16_at(data, 10 + std::size_t{2} * (cp - *first));
  if (!glyph || *glyph == 0) return std::nullopt;
  return glyph;
}

// Format 10: a dense array of 32-bit codes.
std::optional<std::uint16_t> lookup_format10(std::span<const std::uint8_t> data, char32_t cp) {
  const auto first = u32_at(data, 12);
  const auto count = u32_at(data, 16);
  // Compared by subtraction, since first plus count could wrap in 32 bits; the test before it
  // keeps the difference from going below zero.
  if (!first || !count || cp < *first || cp - *first >= *count) return std::nullopt;
  const auto glyph = u16_at(data, 20 + std::size_t{2} * (cp - *first));
  if (!glyph || *glyph == 0) return std::nullopt;
  return glyph;
}

// Formats 12 and 13: sorted groups of 32-bit codes; 12 maps a group to consecutive glyphs, 13 to
// one glyph.
std::optional<std::uint16_t> lookup_groups(std::span<const std::uint8_t> data, char32_t cp, bool many_to_one) {
  const auto count = u32_at(data, 12);
  if (!count) return std::nullopt;
  const std::size_t groups = 16;
  // Whole 12-byte groups that really fit after the 16-byte header: 100 bytes hold 7. The search is
  // capped by this as well as by the declared count, so its unchecked reads stay inside the data.
  // The inner min keeps the subtraction from wrapping on a short table.
  const std::size_t available = (data.size() - std::min<std::size_t>(data.size(), groups)) / 12;
  std::size_t lo = 0;
  std::size_t hi = std::min<std::size_t>(*count, available);
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::size_t at = groups + mid * 12;
    const std::uint32_t start = *u32_at(data, at);
    const std::uint32_t end = *u32_at(data, at + 4);
    if (cp < start) {
      hi = mid;
    } else if (cp > end) {
      lo = mid + 1;
    } else {
      const std::uint32_t first_glyph = *u32_at(data, at + 8);
      // Summed in 64 bits so that a huge first glyph is rejected by the range test below instead
      // of wrapping round to a small, valid-looking one.
      const std::uint64_t glyph = many_to_one ? first_glyph : std::uint64_t{first_glyph} + (cp - start);
      if (glyph == 0 || glyph > 0xFFFF) return std::nullopt;
      return static_cast<std::uint16_t>(glyph);
    }
  }
  return std::nullopt;
}

}  // namespace

// None means no glyph here or a format not handled, so a caller can go on to another subtable.
std::optional<std::uint16_t> CmapSubtable::glyph(char32_t code_point) const {
  switch (format) {
    case 0:
      return lookup_format0(data, code_point);
    case 2:
      return lookup_format2(data, code_point);
    case 4:
      return lookup_format4(data, code_point);
    case 6:
      return lookup_format6(data, code_point);
    case 10:
      return lookup_format10(data, code_point);
    case 12:
      return lookup_groups(data, code_point, false);
    case 13:
      return lookup_groups(data, code_point, true);
    default:
      return std::nullopt;
  }
}

std::uint32_t OpenTypeFace::face_count(std::span<const std::uint8_t> bytes) {
  // The size test comes first because it makes the unchecked read at byte 8 valid. Anything that
  // is not a collection counts as one face, even if open() would refuse it.
  if (bytes.size() >= 12 && u32_at(bytes, 0) == kCollectionTag) return *u32_at(bytes, 8);
  return 1;
}

Result<OpenTypeFace> OpenTypeFace::open(std::span<const std::uint8_t> bytes, std::uint32_t face_index) {
  const auto magic = u32_at(bytes, 0);
  if (!magic) return make_error("unknown magic");
  std::size_t face_offset = 0;
  if (*magic == kCollectionTag) {
    const auto count = u32_at(bytes, 8);
    if (!count) return make_error("malformed font");
    if (face_index >= *count) return make_error("face index is out of bounds");
    // The face offsets are 4 bytes each after a 12-byte header: face 2 has its offset at byte 20.
    const auto offset = u32_at(bytes, 12 + std::size_t{4} * face_index);
    if (!offset) return make_error("malformed font");
    face_offset = *offset;
    const auto version = u32_at(bytes, face_offset);
    if (!version) return make_error("malformed font");
    // The collection tag is not a known version, so a collection nested in a collection is refused
    // here.
    if (!known_sfnt_version(*version)) return make_error("unknown magic");
  } else {
    if (!known_sfnt_version(*magic)) return make_error("unknown magic");
    if (face_index != 0) return make_error("face index is out of bounds");
  }
  const auto table_count = u16_at(bytes, face_offset + 4);
  if (!table_count) return make_error("malformed font");
  // The whole directory must be present, or the face is refused; table() relies on this when it
  // reads records.
  const auto directory = slice(bytes, face_offset + 12, std::size_t{*table_count} * kTableRecordSize);
  if (!directory) return make_error("malformed font");

  OpenTypeFace face;
  face.bytes_ = bytes;
  face.directory_ = *directory;
  const auto head = face.table("head");
  // The least sizes here and for hhea let callers read fixed fields without a check of their own,
  // as font_vertical_metrics() does with units per em at byte 18 of head.
  if (!head || head->size() < 54) return make_error("the head table is missing or malformed");
  const auto hhea = face.table("hhea");
  if (!hhea || hhea->size() < 36) return make_error("the hhea table is missing or malformed");
  const auto maxp = face.table("maxp");
  const auto maxp_version = maxp ? u32_at(*maxp, 0) : std::nullopt;
  // The length required depends on the version: 6 bytes for 0x00005000, 32 for 0x00010000. The
  // table is only checked, not kept.
  const bool maxp_ok = maxp_version && ((*maxp_version == 0x00005000 && maxp->size() >= 6) ||
                                        (*maxp_version == 0x00010000 && maxp->size() >= 32));
  if (!maxp_ok) return make_error("the maxp table is missing or malformed");
  face.head_ = *head;
  face.hhea_ = *hhea;
  return face;
}

std::optional<std::span<const std::uint8_t>> OpenTypeFace::table(std::string_view tag) const {
  const std::uint32_t wanted = tag_value(tag);
  for (std::size_t at = 0; at + kTableRecordSize <= directory_.size(); at += kTableRecordSize) {
    if (*u32_at(directory_, at) != wanted) continue;
    // Offsets count from the start of the whole file, not of the face, so faces of a collection
    // can share tables. The first record with the tag decides: if its range does not fit, the
    // result is none and no later record is tried.
    return slice(bytes_, *u32_at(directory_, at + 8), *u32_at(directory_, at + 12));
  }
  return std::nullopt;
}

std::vector<NameRecord> OpenTypeFace::name_records() const {
  std::vector<NameRecord> records;
  const auto name = table("name");
  if (!name) return records;
  const auto count = u16_at(*name, 2);
  const auto storage_offset = u16_at(*name, 4);
  if (!count || !storage_offset) return records;
  const std::span<const std::uint8_t> storage =
      *storage_offset <= name->size() ? name->subspan(*storage_offset) : std::span<const std::uint8_t>{};
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t at = 6 + i * 12;
    const auto platform = u16_at(*name, at);
    const auto length = u16_at(*name, at + 8);
    const auto offset = u16_at(*name, at + 10);
    // A bad record ends the walk but keeps those already read. Once the field at byte 10 of a
    // record has been read, its earlier fields are known to fit, so they are dereferenced below.
    if (!platform || !length || !offset || *platform > 4) break;
    const auto text = slice(storage, *offset, *length);
    if (!text) break;
    records.push_back({*platform, *u16_at(*name, at + 2), *u16_at(*name, at + 4), *u16_at(*name, at + 6), *text});
  }
  return records;
}

std::vector<CmapSubtable> OpenTypeFace::cmap_subtables() const {
  std::vector<CmapSubtable> subtables;
  const auto cmap = table("cmap");
  if (!cmap) return subtables;
  const auto count = u16_at(*cmap, 2);
  if (!count) return subtables;
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t at = 4 + i * 8;
    const auto platform = u16_at(*cmap, at);
    const auto encoding = u16_at(*cmap, at + 2);
    const auto offset = u32_at(*cmap, at + 4);
    if (!platform || !encoding || !offset) break;
    const auto format = u16_at(*cmap, *offset);
    if (!format) continue;  // a subtable outside the table maps nothing
    // The data runs to the end of the cmap table, not to the subtable's declared length; the
    // lookups do their own bounds checks against it.
    subtables.push_back({*platform, *encoding, *format, cmap->subspan(*offset)});
  }
  return subtables;
}

std::optional<std::string> decode_name_record(const NameRecord& record) {
  const bool utf16 =
      record.platform_id == 0 ||
      (record.platform_id == 3 && (record.encoding_id == 0 || record.encoding_id == 1 || record.encoding_id == 10));
  if (utf16) {
    // UTF-16 needs whole pairs of bytes; the check also keeps the unchecked read of the last unit
    // within the text.
    if (record.text.size() % 2 != 0) return std::nullopt;
    std::u16string units;
    units.reserve(record.text.size() / 2);
    for (std::size_t i = 0; i < record.text.size(); i += 2) units.push_back(*u16_at(record.text, i));
    return platform::utf16_to_utf8_strict(units);
  }
  if (record.platform_id == 1 && record.encoding_id == 0) {
    // Mac Roman agrees with ASCII below 0x80; a text above it is left undecoded.
    if (std::any_of(record.text.begin(), record.text.end(), [](std::uint8_t b) { return b >= 0x80; })) {
      return std::nullopt;
    }
    return std::string(record.text.begin(), record.text.end());
  }
  return std::nullopt;
}

// Texts come in the order of the requested ids, then in table order within an id. Records that do
// not decode are skipped, and equal texts, from several platforms or languages say, are all kept.
std::vector<std::string> name_table_strings(const OpenTypeFace& face, std::span<const std::uint16_t> name_ids) {
  const std::vector<NameRecord> records = face.name_records();
  std::vector<std::string> texts;
  for (const std::uint16_t id : name_ids) {
    for (const NameRecord& record : records) {
      if (record.name_id != id) continue;
      if (auto text = decode_name_record(record)) texts.push_back(std::move(*text));
    }
  }
  return texts;
}

}  // namespace tolvane::ui
