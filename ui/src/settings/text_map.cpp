/*
 * Converts between notation text and a text map whose keys and values are both strings. Reading
 * yields either a whole map or the reader's failure, never a partial map.
 */
#include "ui/settings/text_map.h"

#include <utility>

namespace tolvane::ui {

Result<TextMap> read_text_map(std::string_view text) {
  NotationReader reader(text);
  TextMap map;
  NotationCursor cursor;
  reader.open_map(cursor);
  while (reader.next_entry(cursor)) {
    std::string key = reader.read_text();
    reader.colon();
    std::string value = reader.read_text();
    // A repeated key keeps its last value. Strings from a failed read are not stored.
    if (reader.ok()) map.insert_or_assign(std::move(key), std::move(value));
  }
  reader.finish();
  if (!reader.ok()) return reader.failure();
  return map;
}

Result<std::string> write_text_map(const TextMap& map, const PrettyLayout& layout) {
  NotationWriter writer(layout);
  writer.open_map();
  for (const auto& [key, value] : map) {
    writer.entry();
    writer.text(key);
    writer.colon();
    writer.text(value);
  }
  writer.close_map();
  return std::move(writer).finish();
}

}  // namespace tolvane::ui
