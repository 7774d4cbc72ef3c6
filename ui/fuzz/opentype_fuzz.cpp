// Feeds arbitrary bytes to our OpenType reader as the font discovery meets them in font files it
// did not make: every face of a file or collection, its table directory, its names and its
// character maps.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "ui/text/opentype_face.h"

namespace {

using namespace tolvane::ui;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

bool inside(std::span<const std::uint8_t> part, std::span<const std::uint8_t> whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::uint32_t faces = OpenTypeFace::face_count(bytes);
  // A collection header may claim many faces; a few show every path.
  for (std::uint32_t index = 0; index < faces && index < 4; ++index) {
    tolvane::Result<OpenTypeFace> face = OpenTypeFace::open(bytes, index);
    if (!face) continue;
    require(inside(face->head(), bytes) && inside(face->hhea(), bytes));
    for (const std::string_view tag : {"name", "cmap", "OS/2", "post", "maxp"}) {
      if (const auto table = face->table(tag)) require(inside(*table, bytes));
    }
    for (const NameRecord& record : face->name_records()) {
      require(inside(record.text, bytes));
      (void)decode_name_record(record);
    }
    const std::uint16_t ids[] = {1, 2, 4, 16, 17};
    (void)name_table_strings(*face, ids);
    for (const CmapSubtable& subtable : face->cmap_subtables()) {
      require(inside(subtable.data, bytes));
      for (const char32_t code_point :
           {U'\0', U'A', U'\u00E9', U'\u0627', U'\u4E00', U'\uFFFF', U'\U0001F600', U'\U0010FFFF'}) {
        (void)subtable.glyph(code_point);
      }
    }
  }
  return 0;
}
