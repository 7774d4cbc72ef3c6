#pragma once
// The settings records' field values in the notation: one writer and one reader per value type,
// and the generic field step built on them. Readers replace the value they are given.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "feed/repository_list.h"
#include "model/catalog.h"
#include "settings_enums.h"
#include "ui/settings/notation.h"
#include "ui/settings/unknown_fields.h"

namespace tolvane::ui {

inline void write_value(NotationWriter& writer, const std::string& value) { writer.text(value); }
inline void write_value(NotationWriter& writer, bool value) { writer.boolean(value); }
inline void write_value(NotationWriter& writer, std::uint64_t value) { writer.unsigned_integer(value); }
inline void write_value(NotationWriter& writer, std::uint16_t value) { writer.unsigned_integer(value); }

inline void write_value(NotationWriter& writer, const std::optional<std::int64_t>& value) {
  if (!value) return writer.none();
  writer.open_some();
  writer.integer(*value);
  writer.close_some();
}

template <typename E>
requires std::is_enum_v<E>
void write_value(NotationWriter& writer, E value) {
  writer.name(EnumSpelling<E>::kNames[static_cast<std::size_t>(value)]);
}

void write_value(NotationWriter& writer, const model::Localized& value);
void write_value(NotationWriter& writer, const feed::RepositoryConfig& value);

template <typename T>
void write_value(NotationWriter& writer, const std::vector<T>& values) {
  writer.open_list();
  for (const T& value : values) {
    writer.element();
    write_value(writer, value);
  }
  writer.close_list();
}

// In the set's own order, ascending bytes.
inline void write_value(NotationWriter& writer, const std::set<std::string>& values) {
  writer.open_list();
  for (const std::string& value : values) {
    writer.element();
    writer.text(value);
  }
  writer.close_list();
}

inline void write_value(NotationWriter& writer, const std::map<std::string, std::string>& entries) {
  writer.open_map();
  for (const auto& [key, value] : entries) {
    writer.entry();
    writer.text(key);
    writer.colon();
    writer.text(value);
  }
  writer.close_map();
}

// The field's name, `:` and its value.
template <typename T>
void write_field(NotationWriter& writer, std::string_view name, const T& value) {
  writer.field(name);
  write_value(writer, value);
}

// The unknown fields that followed the known field `after` in the text read (empty: those that
// came before every known field), in their order.
inline void write_unknown_fields(NotationWriter& writer, const UnknownFields& unknown, std::string_view after) {
  for (const UnknownField& field : unknown) {
    if (field.after == after) writer.field_text(field.text);
  }
}

// The known field `name` and the unknown fields that followed it.
template <typename T>
void write_field(NotationWriter& writer, std::string_view name, const T& value, const UnknownFields& unknown) {
  write_field(writer, name, value);
  write_unknown_fields(writer, unknown, name);
}

// At a record's end: the unknown fields said to follow a field that `fields` does not name, which
// no reader makes; written all the same rather than lost.
inline void write_stray_unknown_fields(NotationWriter& writer, const UnknownFields& unknown,
                                       std::span<const std::string_view> fields) {
  for (const UnknownField& field : unknown) {
    if (field.after.empty()) continue;
    bool known = false;
    for (const std::string_view name : fields) known = known || name == field.after;
    if (!known) writer.field_text(field.text);
  }
}

inline void read_value(NotationReader& reader, std::string& value) { value = reader.read_text(); }
inline void read_value(NotationReader& reader, bool& value) { value = reader.read_bool(); }
inline void read_value(NotationReader& reader, std::uint64_t& value) { value = reader.read_uint64(); }
inline void read_value(NotationReader& reader, std::uint16_t& value) { value = reader.read_uint16(); }
inline void read_value(NotationReader& reader, std::optional<std::int64_t>& value) {
  value = reader.read_optional_int64();
}

template <typename E>
requires std::is_enum_v<E>
void read_value(NotationReader& reader, E& value) {
  value = enum_from_accepted<E>(reader.read_variant(EnumSpelling<E>::kEnumeration, accepted_names<E>()));
}

void read_value(NotationReader& reader, model::Localized& value);
void read_value(NotationReader& reader, feed::RepositoryConfig& value);

template <typename T>
void read_value(NotationReader& reader, std::vector<T>& values) {
  values.clear();
  NotationCursor cursor;
  reader.open_list(cursor);
  while (reader.next_element(cursor)) {
    T value{};
    read_value(reader, value);
    if (!reader.ok()) return;
    values.push_back(std::move(value));
  }
}

// Repeated texts collapse; their order does not matter.
inline void read_value(NotationReader& reader, std::set<std::string>& values) {
  values.clear();
  NotationCursor cursor;
  reader.open_list(cursor);
  while (reader.next_element(cursor)) values.insert(reader.read_text());
}

// A key given again replaces the earlier value.
inline void read_value(NotationReader& reader, std::map<std::string, std::string>& entries) {
  entries.clear();
  NotationCursor cursor;
  reader.open_map(cursor);
  while (reader.next_entry(cursor)) {
    std::string key = reader.read_text();
    reader.colon();
    entries.insert_or_assign(std::move(key), reader.read_text());
  }
}

// One field's value into `field`. A value the reader does not take is skipped and leaves `field`
// as it was, so that one unknown value (a newer program's enumeration name, say) costs only its
// own field and the fields after it are still read.
template <typename T>
void read_field(NotationReader& reader, T& field) {
  const NotationReader::Savepoint start = reader.savepoint();
  T value = field;
  read_value(reader, value);
  if (reader.ok()) {
    field = std::move(value);
  } else {
    reader.skip_failed_value(start);
  }
}

}  // namespace tolvane::ui
