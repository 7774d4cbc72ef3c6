/*
 * Writes the settings as one notation record and reads them back. Fields this code does not know
 * are kept as text and written again behind the known field they followed. Reading starts from the
 * defaults and returns what it could read together with the first problem; deserialize_settings()
 * turns such a problem into a failure. The field table, the order of writing and the numbered
 * cases of the reader depend on each other and have to change together.
 */
#include "ui/settings/settings_text.h"

#include <array>
#include <string_view>
#include <utility>

#include "field_values.h"
#include "ui/settings/kes_settings_text.h"

namespace tolvane::ui {

namespace {

constexpr std::string_view kSettings = "Settings";

// A name's index is its case number in decode_settings() and also decides how unknown fields are
// sorted. Inserting a name in the middle therefore renumbers the cases after it.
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
  const UnknownFields& unknown = settings.unknown_fields;
  writer.open_record();
  // The empty name stands for unknown fields that came before any known one.
  write_unknown_fields(writer, unknown, "");
  serialize_kes_settings(writer, settings.kesmark);
  // This field does not go through write_field(), which is handed the unknown fields for the
  // others, so those that follow it are written here.
  write_unknown_fields(writer, unknown, "kesmark");
  write_field(writer, "view", settings.view, unknown);
  write_field(writer, "filter", settings.filter, unknown);
  write_field(writer, "sort", settings.sort, unknown);
  write_field(writer, "sort_descending", settings.sort_descending, unknown);
  write_field(writer, "theme", settings.theme, unknown);
  write_field(writer, "language", settings.language, unknown);
  write_field(writer, "close_to_tray", settings.close_to_tray, unknown);
  write_field(writer, "show_on_current_desktop", settings.show_on_current_desktop, unknown);
  write_field(writer, "check_every", settings.check_every, unknown);
  write_field(writer, "auto_update", settings.auto_update, unknown);
  write_field(writer, "notify", settings.notify, unknown);
  write_field(writer, "prereleases", settings.prereleases, unknown);
  write_field(writer, "preferred_kinds", settings.preferred_kinds, unknown);
  write_field(writer, "dismissed_notices", settings.dismissed_notices, unknown);
  write_field(writer, "notified", settings.notified, unknown);
  write_field(writer, "last_check", settings.last_check, unknown);
  write_field(writer, "hidden", settings.hidden, unknown);
  // Comes last because next_field() sorts unknown fields whose known field is not in kFields
  // behind all others.
  write_stray_unknown_fields(writer, unknown, kFields);
  writer.close_record();
  // A failure in any of the calls above comes out here, as the writer keeps the first one.
  return std::move(writer).finish();
}

// Gives back settings whatever the text holds. If the text is not valid UTF-8, the reader has
// failed before the first field, and the result is the defaults with that problem.
SettingsDecoding decode_settings(std::string_view text) {
  NotationReader reader(text);
  // Starting from the defaults leaves every absent field at its default; a present one replaces it.
  Settings read = default_settings();
  // Both `Settings(...)` and a bare `(...)` are accepted; another name is a failure.
  reader.record_name(kSettings);
  NotationCursor cursor;
  reader.open_record(cursor, kSettings);
  // Ends on -1, for the closing bracket and for a failure alike. A case that leaves the reader
  // failed needs no exit of its own, since the next call returns -1.
  for (int field; (field = reader.next_field(cursor, kSettings, kFields, &read.unknown_fields)) >= 0;) {
    switch (field) {
      case 0: {
        // Fields read before a failure inside stay read; one the reader can step over is skipped.
        const NotationReader::Savepoint start = reader.savepoint();
        read.kesmark = deserialize_kes_settings(reader);
        // Without this, a bad value inside this field would end the loop and leave the fields
        // after it at their defaults.
        reader.skip_failed_value(start);
        break;
      }
      // From here on the numbers follow kFields: 1 is "view", 17 is "hidden".
      case 1:
        read_field(reader, read.view);
        break;
      case 2:
        read_field(reader, read.filter);
        break;
      case 3:
        read_field(reader, read.sort);
        break;
      case 4:
        read_field(reader, read.sort_descending);
        break;
      case 5:
        read_field(reader, read.theme);
        break;
      case 6:
        read_field(reader, read.language);
        break;
      case 7:
        read_field(reader, read.close_to_tray);
        break;
      case 8:
        read_field(reader, read.show_on_current_desktop);
        break;
      case 9:
        read_field(reader, read.check_every);
        break;
      case 10:
        read_field(reader, read.auto_update);
        break;
      case 11:
        read_field(reader, read.notify);
        break;
      case 12:
        read_field(reader, read.prereleases);
        break;
      case 13:
        read_field(reader, read.preferred_kinds);
        break;
      case 14:
        read_field(reader, read.dismissed_notices);
        break;
      case 15:
        read_field(reader, read.notified);
        break;
      case 16:
        read_field(reader, read.last_check);
        break;
      case 17:
        read_field(reader, read.hidden);
        break;
    }
  }
  // Does nothing after a failure, so the problem reported below is not replaced by one about
  // trailing text.
  reader.finish();
  SettingsDecoding decoded{std::move(read), std::nullopt};
  // The first failure in the text, whether reading went on past it or stopped there.
  if (reader.dropped()) {
    decoded.problem = reader.dropped()->text();
  } else if (!reader.ok()) {
    decoded.problem = reader.error()->text();
  }
  return decoded;
}

Result<Settings> deserialize_settings(std::string_view text) {
  SettingsDecoding decoded = decode_settings(text);
  // Stricter than decode_settings(): even a problem that was stepped over refuses the whole text.
  if (decoded.problem) return make_error(std::move(*decoded.problem));
  // The move is spelled out because a member of a local object is not moved by itself on return.
  return std::move(decoded.settings);
}

}  // namespace tolvane::ui
