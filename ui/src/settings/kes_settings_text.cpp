#include "ui/settings/kes_settings_text.h"

#include <array>
#include <string_view>

#include "field_values.h"

namespace tolvane::ui {

namespace {

constexpr std::string_view kKesSettings = "KesSettings";
constexpr std::string_view kRepositoryConfig = "RepositoryConfig";
constexpr std::string_view kLocalized = "Localized";

constexpr std::array<std::string_view, 9> kKesFields = {
    "automatic_checks", "keep_installers",     "reduce_motion", "repositories",    "navigation_visible",
    "navigation_width", "selected_navigation", "seen_apps",     "seen_initialized"};

constexpr std::array<std::string_view, 10> kRepositoryFields = {
    "id", "name", "url", "public_key", "enabled", "core", "product_count", "last_refresh", "status", "conflicts"};

constexpr std::array<std::string_view, 2> kLocalizedFields = {"en", "ar"};

}  // namespace

void write_value(NotationWriter& writer, const model::Localized& value) {
  writer.open_record();
  write_field(writer, "en", value.en);
  write_field(writer, "ar", value.ar);
  writer.close_record();
}

void write_value(NotationWriter& writer, const feed::RepositoryConfig& value) {
  writer.open_record();
  write_field(writer, "id", value.id);
  write_field(writer, "name", value.name);
  write_field(writer, "url", value.url);
  write_field(writer, "public_key", value.public_key);
  write_field(writer, "enabled", value.enabled);
  write_field(writer, "core", value.core);
  write_field(writer, "product_count", value.product_count);
  write_field(writer, "last_refresh", value.last_refresh);
  write_field(writer, "status", value.status);
  write_field(writer, "conflicts", value.conflicts);
  writer.close_record();
}

void serialize_kes_settings(NotationWriter& writer, const KesSettings& settings) {
  writer.field("kesmark");
  writer.open_record();
  write_field(writer, "automatic_checks", settings.automatic_checks);
  write_field(writer, "keep_installers", settings.keep_installers);
  write_field(writer, "reduce_motion", settings.reduce_motion);
  write_field(writer, "repositories", settings.repositories);
  write_field(writer, "navigation_visible", settings.navigation_visible);
  write_field(writer, "navigation_width", settings.navigation_width);
  write_field(writer, "selected_navigation", settings.selected_navigation);
  write_field(writer, "seen_apps", settings.seen_apps);
  write_field(writer, "seen_initialized", settings.seen_initialized);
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
  for (std::size_t i = 0; i < kLocalizedFields.size(); ++i) {
    if (!(cursor.seen & (1u << i))) return reader.fail_missing_field(kLocalizedFields[i], kLocalized);
  }
}

feed::RepositoryConfig deserialize_repository_config(NotationReader& reader) {
  feed::RepositoryConfig read;  // its defaults are those of an absent field
  NotationCursor cursor;
  reader.open_record(cursor, kRepositoryConfig);
  for (int field; (field = reader.next_field(cursor, kRepositoryConfig, kRepositoryFields)) >= 0;) {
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
  for (int field; (field = reader.next_field(cursor, kKesSettings, kKesFields)) >= 0;) {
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
      case 3:
        read_field(reader, read.repositories);
        break;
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
