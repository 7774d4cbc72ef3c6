#include "ui/settings/settings_text.h"

#include <array>
#include <string_view>

#include "field_values.h"
#include "ui/settings/kes_settings_text.h"

namespace tolvane::ui {

namespace {

constexpr std::string_view kSettings = "Settings";

constexpr std::array<std::string_view, 18> kFields = {"kesmark",
                                                      "view",
                                                      "filter",
                                                      "sort",
                                                      "sort_descending",
                                                      "theme",
                                                      "language",
                                                      "close_to_tray",
                                                      "show_on_current_desktop",
                                                      "check_every",
                                                      "auto_update",
                                                      "notify",
                                                      "prereleases",
                                                      "preferred_kinds",
                                                      "dismissed_notices",
                                                      "notified",
                                                      "last_check",
                                                      "hidden"};

}  // namespace

Result<std::string> serialize_settings(const Settings& settings) {
  NotationWriter writer;
  writer.open_record();
  serialize_kes_settings(writer, settings.kesmark);
  write_field(writer, "view", settings.view);
  write_field(writer, "filter", settings.filter);
  write_field(writer, "sort", settings.sort);
  write_field(writer, "sort_descending", settings.sort_descending);
  write_field(writer, "theme", settings.theme);
  write_field(writer, "language", settings.language);
  write_field(writer, "close_to_tray", settings.close_to_tray);
  write_field(writer, "show_on_current_desktop", settings.show_on_current_desktop);
  write_field(writer, "check_every", settings.check_every);
  write_field(writer, "auto_update", settings.auto_update);
  write_field(writer, "notify", settings.notify);
  write_field(writer, "prereleases", settings.prereleases);
  write_field(writer, "preferred_kinds", settings.preferred_kinds);
  write_field(writer, "dismissed_notices", settings.dismissed_notices);
  write_field(writer, "notified", settings.notified);
  write_field(writer, "last_check", settings.last_check);
  write_field(writer, "hidden", settings.hidden);
  writer.close_record();
  return std::move(writer).finish();
}

Result<Settings> deserialize_settings(std::string_view text) {
  NotationReader reader(text);
  // Starting from the defaults leaves every absent field at its default; a present one replaces it.
  Settings read = default_settings();
  reader.record_name(kSettings);
  NotationCursor cursor;
  reader.open_record(cursor, kSettings);
  for (int field; (field = reader.next_field(cursor, kSettings, kFields)) >= 0;) {
    switch (field) {
      case 0:
        read.kesmark = deserialize_kes_settings(reader);
        break;
      case 1:
        read_value(reader, read.view);
        break;
      case 2:
        read_value(reader, read.filter);
        break;
      case 3:
        read_value(reader, read.sort);
        break;
      case 4:
        read_value(reader, read.sort_descending);
        break;
      case 5:
        read_value(reader, read.theme);
        break;
      case 6:
        read_value(reader, read.language);
        break;
      case 7:
        read_value(reader, read.close_to_tray);
        break;
      case 8:
        read_value(reader, read.show_on_current_desktop);
        break;
      case 9:
        read_value(reader, read.check_every);
        break;
      case 10:
        read_value(reader, read.auto_update);
        break;
      case 11:
        read_value(reader, read.notify);
        break;
      case 12:
        read_value(reader, read.prereleases);
        break;
      case 13:
        read_value(reader, read.preferred_kinds);
        break;
      case 14:
        read_value(reader, read.dismissed_notices);
        break;
      case 15:
        read_value(reader, read.notified);
        break;
      case 16:
        read_value(reader, read.last_check);
        break;
      case 17:
        read_value(reader, read.hidden);
        break;
    }
  }
  reader.finish();
  if (!reader.ok()) return reader.failure();
  return read;
}

}  // namespace tolvane::ui
