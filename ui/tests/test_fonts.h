/*
 * Builds font bytes from the bottom up: big-endian writers feed the table builders, whose results
 * a face collects by tag, and a last step lays the tables out behind a directory as a single font
 * or a collection. Lengths and offsets are computed from the bytes actually written, often by
 * reserving a field and patching it once the size is known. Checksums and binary-search hints stay
 * zero, so code that relies on them cannot use these fonts. Input is neither sorted nor checked:
 * callers can make odd tables on purpose, and must order code points themselves.
 */
#pragma once
// Small OpenType fonts built in memory for the font tests: a table directory, a collection header
// and the few tables the reader looks at.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane::ui::test {

using Bytes = std::vector<std::uint8_t>;

// Appends the high byte first, as OpenType stores numbers, and silently drops anything above the
// low 16 bits.
inline void put16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

inline void put32(Bytes& out, std::uint32_t value) {
  put16(out, value >> 16);
  put16(out, value & 0xFFFF);
}

// Overwrites two bytes that must already exist: there is no bounds check and the buffer does not
// grow.
inline void set16(Bytes& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value >> 8);
  out[at + 1] = static_cast<std::uint8_t>(value);
}

// In C++20 a u8 literal has its own character type, so its bytes are copied one by one to get an
// ordinary string.
inline std::string u8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// UTF-8 to UTF-16BE; the tests pass valid text only.
inline Bytes utf16be(std::string_view text) {
  Bytes out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    char32_t c = b;
    std::size_t n = 1;
    // The lead byte gives the sequence length and its own payload bits; each following byte then
    // adds six bits.
    if (b >= 0xF0) {
      c = b & 0x07;
      n = 4;
    } else if (b >= 0xE0) {
      c = b & 0x0F;
      n = 3;
    } else if (b >= 0xC0) {
      c = b & 0x1F;
      n = 2;
    }
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
    i += n;
    // Code points above 16 bits become a surrogate pair. U+1F600 less 0x10000 is 0xF600: the upper
    // ten bits give 0xD83D, the lower ten 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      put16(out, 0xD800 + (c >> 10));
      put16(out, 0xDC00 + (c & 0x3FF));
    } else {
      put16(out, c);
    }
  }
  return out;
}

// The text is written without conversion, so a name for a platform with another encoding has to be
// given already encoded.
struct Name {
  std::uint16_t platform = 3;
  std::uint16_t encoding = 1;
  std::uint16_t language = 0x0409;
  std::uint16_t id = 1;
  Bytes text;  // as stored
};

// A Windows Unicode (3, 1) name in US English unless told otherwise.
inline Name win_name(std::uint16_t id, std::string_view text, std::uint16_t language = 0x0409) {
  return Name{3, 1, language, id, utf16be(text)};
}

inline Bytes name_table(const std::vector<Name>& names) {
  Bytes out;
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(names.size()));
  // Where the strings start: a 6-byte header, then 12 bytes per record. With two names that is 30.
  put16(out, static_cast<std::uint32_t>(6 + 12 * names.size()));
  Bytes storage;
  for (const Name& name : names) {
    put16(out, name.platform);
    put16(out, name.encoding);
    put16(out, name.language);
    put16(out, name.id);
    put16(out, static_cast<std::uint32_t>(name.text.size()));
    // The string's offset is relative to the string storage, not the table, so it must be taken
    // before this name's text is appended.
    put16(out, static_cast<std::uint32_t>(storage.size()));
    storage.insert(storage.end(), name.text.begin(), name.text.end());
  }
  out.insert(out.end(), storage.begin(), storage.end());
  return out;
}

// A size below 20 has no room for the units per em at offset 18, so the table comes out short and
// all zero.
inline Bytes head_table(std::uint16_t units_per_em = 1000, std::size_t size = 54) {
  Bytes out(size, 0);
  if (size >= 20) set16(out, 18, units_per_em);
  return out;
}

// Negative metrics are stored in two's complement: a descender of -200 becomes 0xFF38.
inline Bytes hhea_table(std::int16_t ascender, std::int16_t descender, std::int16_t line_gap) {
  Bytes out(36, 0);
  set16(out, 4, static_cast<std::uint16_t>(ascender));
  set16(out, 6, static_cast<std::uint16_t>(descender));
  set16(out, 8, static_cast<std::uint16_t>(line_gap));
  return out;
}

// Version 0.5, which holds nothing but the glyph count. The count is fixed at 100, whatever glyphs
// the face's cmap names.
inline Bytes maxp_table() {
  Bytes out;
  put32(out, 0x00005000);
  put16(out, 100);
  return out;
}

struct Os2 {
  std::size_t size = 96;
  std::uint16_t weight = 400;
  std::uint16_t selection = 0;
  std::uint16_t family_class = 0;
  std::uint8_t panose_first = 0;  // panose byte i is panose_first + i
  std::int16_t typo_ascender = 0;
  std::int16_t typo_descender = 0;
  std::int16_t typo_line_gap = 0;
  std::uint16_t win_ascent = 0;
  std::uint16_t win_descent = 0;
};

inline Bytes os2_table(const Os2& os2) {
  // At least 78 bytes while the fields are set, so that the last one, at offset 76, fits even when
  // a shorter table is asked for.
  Bytes out(std::max<std::size_t>(os2.size, 78), 0);
  set16(out, 4, os2.weight);
  set16(out, 30, os2.family_class);
  // A first value of 0 leaves all ten bytes zero; a first value of 2 gives 2, 3, … 11.
  for (std::size_t i = 0; i < 10; ++i)
    out[32 + i] = static_cast<std::uint8_t>(os2.panose_first + (os2.panose_first ? i : 0));
  set16(out, 62, os2.selection);
  set16(out, 68, static_cast<std::uint16_t>(os2.typo_ascender));
  set16(out, 70, static_cast<std::uint16_t>(os2.typo_descender));
  set16(out, 72, static_cast<std::uint16_t>(os2.typo_line_gap));
  set16(out, 74, os2.win_ascent);
  set16(out, 76, os2.win_descent);
  // Cuts the table to the size asked for, losing the fields past it, or keeps the zero padding of
  // a longer one.
  out.resize(os2.size);
  return out;
}

inline Bytes post_table(std::uint32_t italic_angle, std::uint32_t fixed_pitch, std::size_t size = 32) {
  Bytes out;
  put32(out, 0x00030000);
  put32(out, italic_angle);
  put32(out, 0);
  put32(out, fixed_pitch);
  // The fields above take 16 bytes; a smaller size cuts into them and a larger one pads with
  // zeros.
  out.resize(size, 0);
  return out;
}

// cmap subtables, each mapping its code points to glyphs 1, 2, 3 … in the order given.
struct Subtable {
  std::uint16_t platform = 3;
  std::uint16_t encoding = 1;
  Bytes data;
};

// Format 4 with one segment per run of consecutive code points (idDelta form), or, with
// `use_ranges`, every glyph through the glyph array (idRangeOffset form).
inline Bytes cmap_format4(const std::vector<char32_t>& code_points, bool use_ranges = false) {
  struct Segment {
    std::uint16_t start, end, first_glyph;
  };
  // Code points must come in ascending order and fit in 16 bits, because segments are written in
  // the order found. 0x41, 0x42, 0x61 give the segments 0x41-0x42 from glyph 1 and 0x61 from glyph
  // 3.
  std::vector<Segment> segments;
  for (std::size_t i = 0; i < code_points.size(); ++i) {
    const auto cp = static_cast<std::uint16_t>(code_points[i]);
    if (!segments.empty() && segments.back().end + 1 == cp) {
      segments.back().end = cp;
    } else {
      segments.push_back({cp, cp, static_cast<std::uint16_t>(i + 1)});
    }
  }
  // Format 4 must end with a segment for 0xFFFF; its delta of 1 below wraps that code to glyph 0,
  // the missing glyph.
  segments.push_back({0xFFFF, 0xFFFF, 0});
  const std::size_t n = segments.size();
  Bytes out;
  put16(out, 4);
  put16(out, 0);  // length, set below
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(n * 2));
  put16(out, 0);
  put16(out, 0);
  put16(out, 0);
  for (const Segment& s : segments) put16(out, s.end);
  put16(out, 0);
  for (const Segment& s : segments) put16(out, s.start);
  for (const Segment& s : segments) {
    // The delta is added modulo 65536: for a run from 0x41 at glyph 1 it is 0xFFC0, and 0x42 +
    // 0xFFC0 wraps to 2. With ranges it is 0, since the array already holds final glyph numbers.
    put16(out, s.start == 0xFFFF ? 1 : use_ranges ? 0 : static_cast<std::uint16_t>(s.first_glyph - s.start));
  }
  Bytes glyphs;
  for (std::size_t i = 0; i < n; ++i) {
    const Segment& s = segments[i];
    if (!use_ranges || s.start == 0xFFFF) {
      put16(out, 0);
      continue;
    }
    // From this idRangeOffset word to the segment's first entry of the glyph array.
    put16(out, static_cast<std::uint32_t>((n - i) * 2 + glyphs.size()));
    // Appended only after the offset above has used the array's size. For segments of two and one
    // code points plus the closing one, the offsets are 6, 8 and 0. The 32-bit counter lets a run
    // ending at 0xFFFF terminate.
    for (std::uint32_t c = s.start; c <= s.end; ++c) put16(glyphs, s.first_glyph + (c - s.start));
  }
  out.insert(out.end(), glyphs.begin(), glyphs.end());
  set16(out, 2, static_cast<std::uint32_t>(out.size()));
  return out;
}

// Format 12 (consecutive glyphs per group) or 13 (one glyph per group).
inline Bytes cmap_groups(std::uint16_t format, const std::vector<std::pair<char32_t, char32_t>>& ranges) {
  Bytes out;
  put16(out, format);
  put16(out, 0);
  put32(out, static_cast<std::uint32_t>(16 + 12 * ranges.size()));
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(ranges.size()));
  std::uint32_t glyph = 1;
  for (const auto& [first, last] : ranges) {
    put32(out, first);
    put32(out, last);
    put32(out, glyph);
    // For the ranges 0x41-0x43 and 0x61-0x61, format 12 starts its groups at glyphs 1 and 4,
    // format 13 at 1 and 2.
    glyph += format == 12 ? last - first + 1 : 1;
  }
  return out;
}

inline Bytes cmap_format0(const std::vector<char32_t>& code_points) {
  Bytes out;
  put16(out, 0);
  put16(out, 262);
  put16(out, 0);
  Bytes glyphs(256, 0);
  // The code point is the index into the 256 glyph bytes, so it must be below 256.
  for (std::size_t i = 0; i < code_points.size(); ++i) glyphs[code_points[i]] = static_cast<std::uint8_t>(i + 1);
  out.insert(out.end(), glyphs.begin(), glyphs.end());
  return out;
}

// Format 6 (16-bit codes) or 10 (32-bit codes): a dense run from `first`.
inline Bytes cmap_trimmed(std::uint16_t format, char32_t first, std::uint32_t count) {
  Bytes out;
  put16(out, format);
  if (format == 6) {
    put16(out, 10 + 2 * count);
    put16(out, 0);
    put16(out, first);
    put16(out, count);
  } else {
    put16(out, 0);
    put32(out, 20 + 2 * count);
    put32(out, 0);
    put32(out, first);
    put32(out, count);
  }
  for (std::uint32_t i = 0; i < count; ++i) put16(out, i + 1);
  return out;
}

// Format 2 with the single bytes 0x41-0x42 and the two-byte codes 0x8140-0x8142.
inline Bytes cmap_format2() {
  Bytes out;
  put16(out, 2);
  put16(out, 0);
  put16(out, 0);
  // Each key is a sub-header's index times 8, its size in bytes: lead byte 0x81 selects sub-header
  // 1, the others sub-header 0.
  for (std::uint32_t high = 0; high < 256; ++high) put16(out, high == 0x81 ? 8 : 0);
  const std::size_t headers = out.size();
  // sub-header 0: the one-byte codes 0x41, 0x42 -> glyphs 1, 2
  put16(out, 0x41);
  put16(out, 2);
  put16(out, 0);
  put16(out, 0);
  // sub-header 1: the second bytes 0x40-0x42 -> glyphs 3, 4, 5
  put16(out, 0x40);
  put16(out, 3);
  put16(out, 0);
  put16(out, 0);
  const std::size_t array = out.size();
  put16(out, 1);
  put16(out, 2);
  put16(out, 3);
  put16(out, 4);
  put16(out, 5);
  // A range offset counts from its own word, the last of the four in a sub-header. The array
  // starts 16 bytes after the headers, so the first offset is 10; the second skips two glyphs and
  // is 6.
  set16(out, headers + 6, static_cast<std::uint32_t>(array - (headers + 6)));
  set16(out, headers + 8 + 6, static_cast<std::uint32_t>(array + 4 - (headers + 8 + 6)));
  set16(out, 2, static_cast<std::uint32_t>(out.size()));
  return out;
}

inline Bytes cmap_table(const std::vector<Subtable>& subtables) {
  Bytes out;
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(subtables.size()));
  // Subtable offsets count from the start of the cmap table, past its 4-byte header and 8 bytes
  // per record; the data must follow in the same order.
  std::uint32_t offset = static_cast<std::uint32_t>(4 + 8 * subtables.size());
  for (const Subtable& s : subtables) {
    put16(out, s.platform);
    put16(out, s.encoding);
    put32(out, offset);
    offset += static_cast<std::uint32_t>(s.data.size());
  }
  for (const Subtable& s : subtables) out.insert(out.end(), s.data.begin(), s.data.end());
  return out;
}

// The tables of one face by tag; a builder starts with valid head, hhea and maxp tables.
struct Face {
  // The map keeps tags sorted, which gives the table directory the ascending order OpenType asks
  // for.
  std::map<std::string, Bytes> tables = {
      {"head", head_table()}, {"hhea", hhea_table(800, -200, 0)}, {"maxp", maxp_table()}};

  // Replaces a table already under the tag, including the defaults. The result refers to this
  // face, so a chain begun on a temporary must be copied or used within the same expression.
  Face& with(const std::string& tag, Bytes table) {
    tables[tag] = std::move(table);
    return *this;
  }
  Face& without(const std::string& tag) {
    tables.erase(tag);
    return *this;
  }
  Face& names(const std::vector<Name>& names) { return with("name", name_table(names)); }
  Face& cmap(const std::vector<Subtable>& subtables) { return with("cmap", cmap_table(subtables)); }
};

// Appends the face's offset table and tables, with table offsets counted from the file's start.
inline void write_face(Bytes& out, const Face& face) {
  const std::size_t start = out.size();
  put32(out, 0x00010000);
  put16(out, static_cast<std::uint32_t>(face.tables.size()));
  put16(out, 0);
  put16(out, 0);
  put16(out, 0);
  // The first table goes after the 12-byte header and 16 bytes per directory entry. `start` must
  // be a multiple of 4, or the padding below would not land on the offsets computed here.
  std::size_t data = start + 12 + 16 * face.tables.size();
  for (const auto& [tag, table] : face.tables) {
    for (std::size_t i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(i < tag.size() ? tag[i] : ' '));
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(data));
    put32(out, static_cast<std::uint32_t>(table.size()));
    // The entry holds the true length while the next offset is rounded up to 4: a head table of 54
    // bytes takes 56.
    data += (table.size() + 3) & ~std::size_t{3};
  }
  for (const auto& [tag, table] : face.tables) {
    out.insert(out.end(), table.begin(), table.end());
    out.resize((out.size() + 3) & ~std::size_t{3}, 0);
  }
}

inline Bytes font_file(const Face& face) {
  Bytes out;
  write_face(out, face);
  return out;
}

// A "ttcf" collection; a face given as raw bytes is stored as they are (to make broken faces).
inline Bytes collection(const std::vector<Face>& faces, std::map<std::size_t, Bytes> raw_faces = {}) {
  Bytes out;
  put32(out, 0x74746366);  // "ttcf"
  put32(out, 0x00010000);
  put32(out, static_cast<std::uint32_t>(faces.size()));
  const std::size_t offsets = out.size();
  out.resize(out.size() + 4 * faces.size(), 0);
  for (std::size_t i = 0; i < faces.size(); ++i) {
    // Aligns the face before its offset is recorded, as the table offsets of a written face depend
    // on it.
    out.resize((out.size() + 3) & ~std::size_t{3}, 0);
    set16(out, offsets + 4 * i, static_cast<std::uint32_t>(out.size() >> 16));
    set16(out, offsets + 4 * i + 2, static_cast<std::uint32_t>(out.size() & 0xFFFF));
    if (const auto raw = raw_faces.find(i); raw != raw_faces.end()) {
      // Nothing inside raw bytes is adjusted, so table offsets in them must already count from the
      // start of the collection.
      out.insert(out.end(), raw->second.begin(), raw->second.end());
    } else {
      write_face(out, faces[i]);
    }
  }
  return out;
}

// The code points of a list of inclusive ranges.
inline std::vector<char32_t> code_points(std::initializer_list<std::pair<char32_t, char32_t>> ranges) {
  std::vector<char32_t> out;
  for (const auto& [first, last] : ranges) {
    for (char32_t c = first; c <= last; ++c) out.push_back(c);
  }
  return out;
}

}  // namespace tolvane::ui::test
