#pragma once
// The settings notation: the text form of the settings records and of the settings file's map.
//
//   boolean   true, false               option  None, Some(value)
//   integer   12, -3                    list    [a, b]        map  {key: value}
//   text      "with \"escapes\""        record  Name(field: value), the name optional
//   name      an enumeration value, an identifier; r#name for the notation's own words
//
// Blanks and `//` or nested `/* */` comments may stand between any two tokens. Both sides refuse
// values nested deeper than kNotationDepthLimit.
//
// The writer and the reader are streaming: callers walk their records field by field. Both keep
// the first failure and do nothing after it, so a caller may write or read a whole record and
// look at the outcome once at the end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ui/settings/unknown_fields.h"

namespace tolvane::ui {

inline constexpr int kNotationDepthLimit = 128;

// How the pretty layout spells its line ends, its indentation and the space after `:`.
struct PrettyLayout {
  std::string line_end = "\n";
  std::string indent = "    ";
  std::string separator = " ";
};

class NotationWriter {
 public:
  // The compact form: no blanks at all, no `,` after the last item.
  NotationWriter() = default;
  // The pretty layout: one item a line, every item followed by `,`, empty lists and maps as [] and {}.
  explicit NotationWriter(PrettyLayout layout);

  void open_record();
  void field(std::string_view name);  // the next field's name and `:`; its value follows
  void close_record();
  void open_list();
  void element();  // before each element
  void close_list();
  void open_map();
  void entry();  // before each key
  void colon();  // between a key and its value
  void close_map();

  void boolean(bool value);
  void integer(std::int64_t value);
  void unsigned_integer(std::uint64_t value);
  // Fails for a text that is not UTF-8: it could not be read back.
  void text(std::string_view value);
  void none();
  void open_some();
  void close_some();
  // An enumeration value; written raw (r#) when it is one of the notation's words.
  void name(std::string_view identifier);
  // A whole field, `name: value`, as a reader of this notation found it (an unknown field kept
  // for the next save); written as it is.
  void field_text(std::string_view text);

  bool ok() const { return !error_; }
  // The text written, or the first failure.
  Result<std::string> finish() &&;

 private:
  enum class Level : std::uint8_t { Record, List, Map, Some };
  struct Open {
    Level level;
    int items = 0;
  };

  void open(Level level, char bracket);
  void close(char bracket);
  void begin_item();
  void indent(std::size_t levels);
  void fail(std::string message);

  std::string out_;
  std::vector<Open> open_;
  std::optional<PrettyLayout> pretty_;
  std::optional<std::string> error_;
};

// 1-based; columns count characters, not bytes.
struct NotationPosition {
  std::size_t line = 1;
  std::size_t column = 1;

  friend bool operator==(const NotationPosition&, const NotationPosition&) = default;
};

struct NotationError {
  NotationPosition start;               // where reading stopped, or where the faulty stretch begins
  std::optional<NotationPosition> end;  // just past the faulty stretch (a name, a number)
  std::string message;

  // "line:col: message", or "line:col-line:col: message" for a stretch.
  std::string text() const;
};

// The reader's state inside one open record, list or map.
struct NotationCursor {
  int items = 0;
  std::uint32_t seen = 0;  // records: the known fields met so far, one bit each
  int last_known = -1;     // records: the index of the known field met last; -1 before the first
};

class NotationReader {
 public:
  // A text that is not UTF-8 fails at once, at its first bad byte.
  explicit NotationReader(std::string_view text);

  bool ok() const { return !error_; }
  const std::optional<NotationError>& error() const { return error_; }
  // The first failure as "line:col: message".
  Error failure() const;

  // The optional name before a record: when present it must be `record`.
  void record_name(std::string_view record);
  // The opening `(` of the record `record` (the name only appears in messages).
  void open_record(NotationCursor& cursor, std::string_view record);
  // Positions the reader at the value of the next field that `fields` names and returns its index;
  // -1 once the record's `)` has been read, or on failure. Fields of other names are skipped with
  // their values and, when `unknown` is given, appended to it as their text (from the name to the
  // end of the value) with the known field they followed; a known field given twice fails. At
  // most 32 names.
  int next_field(NotationCursor& cursor, std::string_view record, std::span<const std::string_view> fields,
                 UnknownFields* unknown = nullptr);
  // Fails with the missing-field message; for records whose field cannot be left out.
  void fail_missing_field(std::string_view field, std::string_view record);

  void open_list(NotationCursor& cursor);
  // True when an element follows; false once `]` has been read, or on failure.
  bool next_element(NotationCursor& cursor);
  void open_map(NotationCursor& cursor);
  // True when an entry follows (its key, colon() and its value are for the caller to read).
  bool next_entry(NotationCursor& cursor);
  void colon();

  bool read_bool();
  std::string read_text();
  // Integers of the given range; others fail as out of bounds.
  std::int64_t read_int64();
  std::uint64_t read_uint64();
  std::uint16_t read_uint16();
  // None, or Some( and a signed 64-bit integer and ).
  std::optional<std::int64_t> read_optional_int64();
  // The index in `names` of the enumeration value read; a name outside them fails.
  std::size_t read_variant(std::string_view enumeration, std::span<const std::string_view> names);
  // Reads and drops one well-formed value of any form.
  void skip_value();

  // A place before a value, to come back to when reading it fails.
  class Savepoint {
    friend class NotationReader;
    std::size_t offset = 0;
    NotationPosition position;
    int depth = 0;
    bool failed = false;
  };
  Savepoint savepoint() const;
  // After reading a value from `start` failed on something this reader does not take (a name
  // outside the enumeration, an integer out of range, a value of another form), goes back there and
  // skips the value whole, so that reading goes on after it; the failure is kept as dropped(). When
  // the value cannot be skipped either (it is cut short, or nested too deep), the reader stays
  // failed. Nothing happens when reading did not fail, or had failed before `start`.
  void skip_failed_value(const Savepoint& start);
  // The first failure skip_failed_value() went past.
  const std::optional<NotationError>& dropped() const { return dropped_; }
  // Only blanks and comments may follow.
  void finish();

 private:
  struct Mark {
    std::size_t offset = 0;
    NotationPosition position;
  };
  struct Integer {
    bool negative = false;
    bool overflow = false;  // the magnitude does not fit in 64 bits
    std::uint64_t magnitude = 0;
    Mark start;
  };

  bool at_end() const { return mark_.offset >= text_.size(); }
  bool peek(char c) const { return !at_end() && text_[mark_.offset] == c; }
  char32_t peek_char() const;
  void advance();
  void skip_blank();
  bool starts_identifier() const;
  // An identifier (r# removed); none when the text does not start with one. `raw` tells r#.
  std::optional<std::string> identifier(bool* raw = nullptr);
  // The identifier at the reader, consumed only when `accept` returns true for it.
  std::optional<std::string> peek_word();
  std::optional<Integer> integer();
  std::uint64_t read_unsigned(std::uint64_t max);
  char32_t escape();
  void open(NotationCursor& cursor, char bracket, std::string_view missing);
  void enter();
  void leave();
  // Past a `,` to the next item; false after the closing bracket. Without a `,` between two items
  // the failure is `missing_comma` when a name follows (two fields), else `missing_close`.
  bool next_item(NotationCursor& cursor, char bracket, const char* missing_close, const char* missing_comma = nullptr);
  void skip_record_body();

  void fail(std::string message);
  void fail_at(const Mark& start, std::string message);
  void fail_stretch(const Mark& start, std::string message);
  void fail_end();

  std::string_view text_;
  Mark mark_;
  int depth_ = 0;
  std::optional<NotationError> error_;
  std::optional<NotationError> dropped_;
};

}  // namespace tolvane::ui
