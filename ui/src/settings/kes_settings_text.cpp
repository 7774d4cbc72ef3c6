/*
 * Writes KesSettings and its nested records in the settings notation and reads them back. Writing
 * follows a fixed field order and puts unknown fields back behind the known field they followed.
 * Reading loops over next_field, whose index into a field-name array picks the member to fill, and
 * goes through read_field, so a value that can't be read costs its own field alone. Unknown fields
 * of the settings live in the record itself, those of repositories in a map by entry id, which
 * RepositoryEntries carries beside the list during reading.
 */
#include "ui/settings/kes_settings_text.h"

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "field_values.h"

namespace tolvane::ui {

namespace {

constexpr std::string_view kKesSettings = "KesSettings";
constexpr std::string_view kRepositoryConfig = "RepositoryConfig";
constexpr std::string_view kLocalized = "Localized";

// next_field returns a position in this array, and deserialize_kes_settings uses it as the case
// number: "repositories" is at 3 and is read in case 3. A change of order here needs the same
// change there.
constexpr std::array<std::string_view, 9> kKesFields = {
    "automatic_checks", "keep_installers",     "reduce_motion", "repositories",    "navigation_visible",
    "navigation_width", "selected_navigation", "seen_apps",     "seen_initialized"};

// The positions are the case numbers in deserialize_repository_config, from "id" at 0 to
// "conflicts" at 9. The names must also cover what write_repository writes: with one missing, the
// unknown fields behind it would be written twice, once by write_field and once as strays.
constexpr std::array<std::string_view, 10> kRepositoryFields = {
    "id", "name", "url", "public_key", "enabled", "core", "product_count", "last_refresh", "status", "conflicts"};

constexpr std::array<std::string_view, 2> kLocalizedFields = {"en", "ar"};

}  // namespace

// Both languages are written even when empty, because the reader rejects a record that lacks one.
void write_value(NotationWriter& writer, const model::Localized& value) {
  writer.open_record();
  write_field(writer, "en", value.en);
  write_field(writer, "ar", value.ar);
  writer.close_record();
}

namespace {

void write_repository(NotationWriter& writer, const feed::RepositoryConfig& value, const UnknownFields& unknown) {
  writer.open_record();
  write_unknown_fields(writer, unknown, "");
  write_field(writer, "id", value.id, unknown);
  write_field(writer, "name", value.name, unknown);
  write_field(writer, "url", value.url, unknown);
  write_field(writer, "public_key", value.public_key, unknown);
  write_field(writer, "enabled", value.enabled, unknown);
  write_field(writer, "core", value.core, unknown);
  write_field(writer, "product_count", value.product_count, unknown);
  write_field(writer, "last_refresh", value.last_refresh, unknown);
  write_field(writer, "status", value.status, unknown);
  write_field(writer, "conflicts", value.conflicts, unknown);
  write_stray_unknown_fields(writer, unknown, kRepositoryFields);
  writer.close_record();
}

// The list with the unknown fields of its entries, which go by the entry's id: read and written
// as the value of `repositories`.
struct RepositoryEntries {
  std::vector<feed::RepositoryConfig> list;
  std::map<std::string, UnknownFields> unknown;
};

void write_repositories(NotationWriter& writer, const KesSettings& settings) {
  // Stands in for entries without unknown fields. As a named const object it lets the conditional
  // below yield a reference, so the stored fields are not copied.
  static const UnknownFields kNone;
  writer.open_list();
  for (const feed::RepositoryConfig& entry : settings.repositories) {
    writer.element();
    const auto unknown = settings.unknown_repository_fields.find(entry.id);
    write_repository(writer, entry, unknown != settings.unknown_repository_fields.end() ? unknown->second : kNone);
  }
  writer.close_list();
}

// read_field in the header knows nothing of RepositoryEntries; it finds this overload by
// argument-dependent lookup when the template is instantiated.
void read_value(NotationReader& reader, RepositoryEntries& entries) {
  entries.list.clear();
  entries.unknown.clear();
  NotationCursor cursor;
  reader.open_list(cursor);
  while (reader.next_element(cursor)) {
    reader.record_name(kRepositoryConfig);
    UnknownFields unknown;
    feed::RepositoryConfig entry = deserialize_repository_config(reader, &unknown);
    // The entries read so far stay in the argument, which does no harm under read_field: it passes
    // in a copy and drops it on failure.
    if (!reader.ok()) return;
    // This has to come before the entry is moved, since its id is the key. When an id repeats,
    // try_emplace keeps the unknown fields stored first.
    if (!unknown.empty()) entries.unknown.try_emplace(entry.id, std::move(unknown));
    entries.list.push_back(std::move(entry));
  }
}

}  // namespace

// A lone RepositoryConfig carries no unknown fields, so only the known ones are written.
void write_value(NotationWriter& writer, const feed::RepositoryConfig& value) { write_repository(writer, value, {}); }

void serialize_kes_settings(NotationWriter& writer, const KesSettings& settings) {
  const UnknownFields& unknown = settings.unknown_fields;
  writer.field("kesmark");
  writer.open_record();
  write_unknown_fields(writer, unknown, "");
  write_field(writer, "automatic_checks", settings.automatic_checks, unknown);
  write_field(writer, "keep_installers", settings.keep_installers, unknown);
  write_field(writer, "reduce_motion", settings.reduce_motion, unknown);
  // Written out by hand because the value comes from two members, the list and the map of its
  // unknown fields. That is why the unknown fields behind "repositories" need a call of their own
  // below.
  writer.field("repositories");
  write_repositories(writer, settings);
  write_unknown_fields(writer, unknown, "repositories");
  write_field(writer, "navigation_visible", settings.navigation_visible, unknown);
  write_field(writer, "navigation_width", settings.navigation_width, unknown);
  write_field(writer, "selected_navigation", settings.selected_navigation, unknown);
  write_field(writer, "seen_apps", settings.seen_apps, unknown);
  write_field(writer, "seen_initialized", settings.seen_initialized, unknown);
  write_stray_unknown_fields(writer, unknown, kKesFields);
  writer.close_record();
}

void read_value(NotationReader& reader, model::Localized& value) {
  reader.record_name(kLocalized);
  NotationCursor cursor;
  reader.open_record(cursor, kLocalized);
  for (int field; (field = reader.next_field(cursor, kLocalized, kLocalizedFields)) >= 0;) {
    read_field(reader, field == 0 ? value.en : value.ar);
  }
  if (!reader.ok()) return;
  // Bit i of cursor.seen stands for field i. If only "en" was given, seen is 1; the test for i = 1
  // finds 1 & 2 to be 0, and the read fails naming "ar".
  for (std::size_t i = 0; i < kLocalizedFields.size(); ++i) {
    if (!(cursor.seen & (1u << i))) return reader.fail_missing_field(kLocalizedFields[i], kLocalized);
  }
}

feed::RepositoryConfig deserialize_repository_config(NotationReader& reader) {
  return deserialize_repository_config(reader, nullptr);
}

// The caller must have dealt with the record's name already, as both callers that read one do
// through record_name. It must also check reader.ok() afterwards, because the record is returned
// even after a failure. unknown may be null, in which case no unknown fields are handed back.
feed::RepositoryConfig deserialize_repository_config(NotationReader& reader, UnknownFields* unknown) {
  feed::RepositoryConfig read;  // its defaults are those of an absent field
  NotationCursor cursor;
  reader.open_record(cursor, kRepositoryConfig);
  for (int field; (field = reader.next_field(cursor, kRepositoryConfig, kRepositoryFields, unknown)) >= 0;) {
    switch (field) {
      case 0:
        read_field(reader, read.id);
        break;
      case 1:
        read_field(reader, read.name);
        break;
      case 2:
        read_field(reader, read.url);
        break;
      case 3:
        read_field(reader, read.public_key);
        break;
      case 4:
        read_field(reader, read.enabled);
        break;
      case 5:
        read_field(reader, read.core);
        break;
      case 6:
        read_field(reader, read.product_count);
        break;
      case 7:
        read_field(reader, read.last_refresh);
        break;
      case 8:
        read_field(reader, read.status);
        break;
      case 9:
        read_field(reader, read.conflicts);
        break;
    }
  }
  return read;
}

void read_value(NotationReader& reader, feed::RepositoryConfig& value) {
  reader.record_name(kRepositoryConfig);
  value = deserialize_repository_config(reader);
}

KesSettings deserialize_kes_settings(NotationReader& reader) {
  // Starting from the defaults leaves every absent field at its default; a present one replaces it.
  KesSettings read = default_kes_settings();
  reader.record_name(kKesSettings);
  NotationCursor cursor;
  reader.open_record(cursor, kKesSettings);
  for (int field; (field = reader.next_field(cursor, kKesSettings, kKesFields, &read.unknown_fields)) >= 0;) {
    switch (field) {
      case 0:
        read_field(reader, read.automatic_checks);
        break;
      case 1:
        read_field(reader, read.keep_installers);
        break;
      case 2:
        read_field(reader, read.reduce_motion);
        break;
      case 3: {
        // Starts from the current values because read_field leaves its target alone on failure:
        // moving the members back then restores the default list. If the third entry breaks the
        // list, the two read before it are dropped as well.
        RepositoryEntries entries{read.repositories, read.unknown_repository_fields};
        read_field(reader, entries);
        read.repositories = std::move(entries.list);
        read.unknown_repository_fields = std::move(entries.unknown);
        break;
      }
      case 4:
        read_field(reader, read.navigation_visible);
        break;
      case 5:
        read_field(reader, read.navigation_width);
        break;
      case 6:
        read_field(reader, read.selected_navigation);
        break;
      case 7:
        read_field(reader, read.seen_apps);
        break;
      case 8:
        read_field(reader, read.seen_initialized);
        break;
    }
  }
  return read;
}

}  // namespace tolvane::ui
