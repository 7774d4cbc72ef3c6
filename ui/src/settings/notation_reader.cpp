// The settings notation's reader, in this order: failure texts; the cursor over the text (places,
// blanks and comments, identifiers); records, lists and maps; values (booleans, texts with their
// escapes, integers, options, enumeration names); skipping any value; the end of the text.

#include <unicode/utf8.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "base/ascii.h"
#include "base/trim.h"
#include "base/utf8.h"
#include "notation_chars.h"
#include "ui/settings/notation.h"

namespace tolvane::ui {

namespace {

std::string quoted(std::string_view name) {
  // Appended piece by piece: gcc 12 warns wrongly (-Wrestrict) about "`" + std::string + "`".
  std::string text;
  // Room for the name and its two backticks, so the appends below need no second allocation.
  text.reserve(name.size() + 2);
  text += '`';
  text += name;
  text += '`';
  return text;
}

// "expected either `A` or `B` instead", "expected one of `A`, `B`, or `C` instead".
std::string expected_names(std::span<const std::string_view> names) {
  // At least one name is needed: the branches below read names[0] without a test for an empty
  // list.
  if (names.size() == 1) return "expected " + quoted(names[0]) + " instead";
  if (names.size() == 2) return "expected either " + quoted(names[0]) + " or " + quoted(names[1]) + " instead";
  std::string text = "expected one of " + quoted(names[0]);
  // Stops short of the last name, which the return joins with "or": of three names the loop
  // appends just names[1].
  for (std::size_t i = 1; i + 1 < names.size(); ++i) text += ", " + quoted(names[i]);
  return text + ", or " + quoted(names.back()) + " instead";
}

// Gives -1 for a character that is no hex digit, so callers test for >= 0 before they use the
// value; both `b` and `B` give 11.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// A failure at a point reads `3:5: message`, one over a stretch `3:5-3:9: message`; the end is the
// place just after the last character read.
std::string NotationError::text() const {
  std::string place = std::to_string(start.line);
  place += ':';
  place += std::to_string(start.column);
  if (end) {
    place += '-';
    place += std::to_string(end->line);
    place += ':';
    place += std::to_string(end->column);
  }
  place += ": ";
  place += message;
  return place;
}

// A text with a broken byte sequence is refused before any value is read: the failure is recorded
// here, and the reading methods then return at once because ok() is false.
NotationReader::NotationReader(std::string_view text) : text_(text) {
  // Checked once here, so that every later step may decode without doubt.
  for (std::size_t at = 0; at < text_.size();) {
    const std::optional<Utf8Char> c = decode_utf8_at(text_, at);
    // The cursor walks up to the bad sequence through advance() so that its line and column are
    // counted. All before `at` has decoded, so the walk lands exactly on it.
    if (!c) {
      while (mark_.offset < at) advance();
      fail("Invalid UTF-8");
      return;
    }
    at += c->length;
  }
}

// With no failure recorded, the error carries an empty text.
Error NotationReader::failure() const { return make_error(error_ ? error_->text() : std::string()); }

void NotationReader::fail(std::string message) { fail_at(mark_, std::move(message)); }

// The first failure wins. Callers may go on for a few steps after one, and what they report then
// must not hide the cause.
void NotationReader::fail_at(const Mark& start, std::string message) {
  if (!error_) error_ = NotationError{start.position, std::nullopt, std::move(message)};
}

// The stretch ends at the current place, so call this after the offending token has been read,
// with the mark taken before it.
void NotationReader::fail_stretch(const Mark& start, std::string message) {
  if (!error_) error_ = NotationError{start.position, mark_.position, std::move(message)};
}

void NotationReader::fail_end() { fail("Unexpected end of text"); }

// U+FFFD stands in where nothing decodes, so callers can test the result directly; they check
// at_end() first.
char32_t NotationReader::peek_char() const {
  const std::optional<Utf8Char> c = decode_utf8_at(text_, mark_.offset);
  return c ? c->code_point : U'\uFFFD';
}

// Moves by one code point, not one byte: `é` adds 2 to the offset but 1 to the column. Offset and
// position change together here, and elsewhere mark_ is just set back to a saved value, so the two
// stay in step.
void NotationReader::advance() {
  if (at_end()) return;
  const std::optional<Utf8Char> c = decode_utf8_at(text_, mark_.offset);
  // The fallback of 1 keeps the cursor moving where nothing decodes, so loops built on advance()
  // end.
  const std::size_t length = c ? c->length : 1;
  if (text_[mark_.offset] == '\n') {
    ++mark_.position.line;
    mark_.position.column = 1;
  } else {
    ++mark_.position.column;
  }
  mark_.offset += length;
}

// Loops because blanks and comments may follow each other in any mix. An unclosed block comment is
// a failure, so callers look at ok() before they look at the next character.
void NotationReader::skip_blank() {
  while (ok() && !at_end()) {
    const std::string_view rest = text_.substr(mark_.offset);
    // Stops in front of the line end, which the next round of the loop then handles.
    if (rest.starts_with("//")) {
      while (!at_end() && !peek('\n')) advance();
    } else if (rest.starts_with("/*")) {
      // Kept so that an unclosed comment is reported where it opens and not at the end of the
      // text.
      const Mark start = mark_;
      advance();
      advance();
      int open = 1;
      while (open > 0) {
        if (at_end()) {
          fail_at(start, "Unclosed block comment");
          return;
        }
        const std::string_view here = text_.substr(mark_.offset);
        if (here.starts_with("/*")) {
          ++open;
          advance();
        } else if (here.starts_with("*/")) {
          --open;
          advance();
        }
        advance();
      }
    } else if (is_notation_blank(peek_char())) {
      advance();
    } else {
      return;
    }
  }
}

// Also true for `r#` with no name behind it; identifier() then settles for the plain name `r`.
bool NotationReader::starts_identifier() const {
  if (at_end()) return false;
  if (text_.substr(mark_.offset).starts_with("r#")) return true;
  return is_identifier_start(peek_char());
}

// Returns nothing, and records no failure, when no identifier starts here; the caller words the
// message. The prefix is not part of the result: `r#type` gives `type` with *raw set to true.
std::optional<std::string> NotationReader::identifier(bool* raw) {
  if (!ok() || !starts_identifier()) return std::nullopt;
  const bool is_raw = text_.substr(mark_.offset).starts_with("r#");
  if (is_raw) {
    const Mark before = mark_;
    advance();
    advance();
    if (at_end() || !is_identifier_start(peek_char())) {
      // Plain `r` followed by `#`: the identifier is `r` alone.
      mark_ = before;
      advance();
      if (raw) *raw = false;
      return std::string("r");
    }
  }
  // Taken after any `r#`. The first character needs no test, since starts_identifier() or the
  // branch above has already accepted it.
  const std::size_t begin = mark_.offset;
  advance();
  while (!at_end() && is_identifier_continue(peek_char())) advance();
  if (raw) *raw = is_raw;
  return std::string(text_.substr(begin, mark_.offset - begin));
}

// Looks ahead without moving. No identifier gives nullopt, a raw one gives an empty text, so
// `r#true` matches no word and read_bool() refuses it.
std::optional<std::string> NotationReader::peek_word() {
  const Mark before = mark_;
  bool raw = false;
  std::optional<std::string> word = identifier(&raw);
  mark_ = before;
  // A raw identifier is never one of the notation's words.
  if (raw) return std::string();
  return word;
}

// One depth counter serves records, lists, maps and Some(. It also bounds the recursion of
// skip_value(), which would otherwise go as deep as the text's brackets do.
void NotationReader::enter() {
  if (depth_ >= kNotationDepthLimit) {
    fail("Exceeded the nesting limit of " + std::to_string(kNotationDepthLimit));
    return;
  }
  ++depth_;
}

void NotationReader::leave() {
  if (depth_ > 0) --depth_;
}

// The name before a record is optional: `(` at once is accepted, a different name is not. The
// bracket is left for open_record().
void NotationReader::record_name(std::string_view record) {
  skip_blank();
  if (!ok() || !starts_identifier()) return;
  const Mark start = mark_;
  const std::optional<std::string> found = identifier();
  if (found && *found != record)
    fail_stretch(start, "Expected struct " + quoted(record) + " but found " + quoted(*found));
}

void NotationReader::open(NotationCursor& cursor, char bracket, std::string_view missing) {
  // Clears the item count and the seen fields, so a cursor used before can be used again.
  cursor = NotationCursor{};
  skip_blank();
  if (!ok()) return;
  if (at_end()) return fail_end();
  if (!peek(bracket)) return fail(std::string(missing));
  // Comes before the step over the bracket, so that a nesting failure points at the bracket
  // itself.
  enter();
  advance();
}

void NotationReader::open_record(NotationCursor& cursor, std::string_view record) {
  open(cursor, '(', "Expected opening `(` for struct " + quoted(record));
}

// Hands back the index of the next known field with the cursor at its value, which the caller must
// read before calling again. The result -1 means either the closing bracket or a failure; ok()
// tells them apart. Unknown fields are dealt with inside the loop and don't reach the caller.
int NotationReader::next_field(NotationCursor& cursor, std::string_view record,
                               std::span<const std::string_view> fields, UnknownFields* unknown) {
  while (next_item(cursor, ')', "Expected closing `)`", "Expected comma")) {
    const Mark start = mark_;
    const std::optional<std::string> name = identifier();
    if (!name) {
      fail("Expected identifier");
      break;
    }
    int index = -1;
    // Each known field has one bit in a 32-bit mask, so a name at index 32 or above would be
    // treated as unknown.
    for (std::size_t i = 0; i < fields.size() && i < 32; ++i) {
      if (fields[i] == *name) index = static_cast<int>(i);
    }
    if (index >= 0) {
      const std::uint32_t bit = std::uint32_t{1} << index;
      // Just known fields are checked for duplicates; an unknown name may come twice and both are
      // kept.
      if (cursor.seen & bit) {
        fail_stretch(start, "Unexpected duplicate field named " + quoted(*name) + " in " + quoted(record));
        break;
      }
      cursor.seen |= bit;
    }
    colon();
    if (index >= 0) {
      cursor.last_known = index;
      // Puts the cursor on the value's first character, so a savepoint taken by the caller starts
      // exactly there.
      skip_blank();
      return ok() ? index : -1;
    }
    skip_value();
    if (unknown != nullptr && ok()) {
      // skip_value() stops right after the value's last token, so the text holds no blank or
      // comment beyond it.
      const std::string_view after = cursor.last_known >= 0 ? fields[static_cast<std::size_t>(cursor.last_known)] : "";
      // The name is stored along with the value. With `a` and `b` known, `(a:1,x:2,b:3)` stores
      // the text `x:2` with `a` as the field it follows; before the first known field that name is
      // empty.
      unknown->push_back({std::string(after), std::string(text_.substr(start.offset, mark_.offset - start.offset))});
    }
  }
  // The record is read: its unknown fields go in the order the writer puts them back (by the
  // known field each follows, in `fields`' order), so that a record read from what was written
  // equals the one written.
  if (unknown != nullptr) {
    // Gives -1 to fields that come before any known one, the index to those after a known one, and
    // fields.size(), hence last, to those whose known field is not in the list.
    const auto place = [fields](const UnknownField& field) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] == field.after) return static_cast<std::ptrdiff_t>(i);
      }
      return field.after.empty() ? std::ptrdiff_t{-1} : static_cast<std::ptrdiff_t>(fields.size());
    };
    // Stable, so fields that follow the same known field keep their order. With `fields` {a, b},
    // `(b:1,x:2,a:3,y:4)` stores x then y, and sorting by places 1 and 0 gives y then x.
    std::ranges::stable_sort(*unknown, {}, place);
  }
  return -1;
}

void NotationReader::fail_missing_field(std::string_view field, std::string_view record) {
  fail("Unexpected missing field named " + quoted(field) + " in " + quoted(record));
}

void NotationReader::colon() {
  skip_blank();
  if (!ok()) return;
  if (at_end()) return fail_end();
  if (!peek(':')) return fail("Expected colon");
  advance();
}

// Shared by records, lists and maps. True means an item starts at the cursor; false means the
// bracket was closed or something failed. A comma before the closing bracket is accepted, as in
// `[1,2,]`.
bool NotationReader::next_item(NotationCursor& cursor, char bracket, const char* missing_close,
                               const char* missing_comma) {
  skip_blank();
  bool comma = false;
  // A comma counts just after an item. In `[,]` it is left in place, and the reader of the first
  // element then fails on it.
  if (cursor.items > 0 && peek(',')) {
    advance();
    comma = true;
    skip_blank();
  }
  if (!ok()) return false;
  if (at_end()) {
    fail_end();
    return false;
  }
  if (peek(bracket)) {
    advance();
    // Pairs with the enter() made when the bracket was opened.
    leave();
    return false;
  }
  if (cursor.items > 0 && !comma) {
    // In `(a:1 b:2)` a name follows, so a comma is what is missing; anything else is reported as a
    // missing bracket. Lists and maps pass no comma message.
    fail(missing_comma && starts_identifier() ? missing_comma : missing_close);
    return false;
  }
  // Counted before the item is read, so the next call knows that a comma has to come first.
  ++cursor.items;
  return true;
}

void NotationReader::open_list(NotationCursor& cursor) { open(cursor, '[', "Expected opening `[`"); }

bool NotationReader::next_element(NotationCursor& cursor) { return next_item(cursor, ']', "Expected closing `]`"); }

void NotationReader::open_map(NotationCursor& cursor) { open(cursor, '{', "Expected opening `{`"); }

// Stops at the key. The caller then reads the key, colon() and the value, as skip_value() does.
bool NotationReader::next_entry(NotationCursor& cursor) { return next_item(cursor, '}', "Expected closing `}`"); }

bool NotationReader::read_bool() {
  skip_blank();
  if (!ok()) return false;
  if (at_end()) {
    fail_end();
    return false;
  }
  // Looks first and consumes after, so a failure points at the start of the wrong word.
  const std::optional<std::string> word = peek_word();
  if (word && (*word == "true" || *word == "false")) {
    identifier();
    return *word == "true";
  }
  fail("Expected boolean");
  return false;
}

// Called with the cursor on the backslash. The result 0 stands both for a failure and for `\0`, so
// the caller must check ok(). Bad escapes are reported at the backslash.
char32_t NotationReader::escape() {
  const Mark start = mark_;
  advance();  // the backslash
  if (at_end()) {
    fail_end();
    return 0;
  }
  const char c = text_[mark_.offset];
  switch (c) {
    case '\\':
      advance();
      return U'\\';
    case '"':
      advance();
      return U'"';
    case '\'':
      advance();
      return U'\'';
    case '0':
      advance();
      return U'\0';
    case 't':
      advance();
      return U'\t';
    case 'n':
      advance();
      return U'\n';
    case 'r':
      advance();
      return U'\r';
    case 'u':
      break;
    default:
      fail_at(start, "Unknown escape character");
      return 0;
  }
  advance();
  if (!peek('{')) {
    fail_at(start, "Invalid Unicode escape");
    return 0;
  }
  advance();
  char32_t value = 0;
  int digits = 0;
  while (!at_end() && hex_digit(text_[mark_.offset]) >= 0) {
    if (++digits > 6) break;
    value = value * 16 + static_cast<char32_t>(hex_digit(text_[mark_.offset]));
    advance();
  }
  // Surrogates and values above 0x10FFFF are no characters. read_text() relies on this test, since
  // it encodes the result without one.
  if (digits == 0 || digits > 6 || !peek('}') || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    fail_at(start, "Invalid Unicode escape");
    return 0;
  }
  advance();
  return value;
}

// A failure gives an empty text, whatever was gathered before it, so ok() is what tells it from
// `""`. Line ends inside the quotes are kept as they stand.
std::string NotationReader::read_text() {
  skip_blank();
  std::string out;
  if (!ok()) return out;
  if (at_end()) {
    fail_end();
    return out;
  }
  if (!peek('"')) {
    fail("Expected string");
    return out;
  }
  advance();
  while (ok()) {
    if (at_end()) {
      fail_end();
      break;
    }
    const char c = text_[mark_.offset];
    if (c == '"') {
      advance();
      return out;
    }
    if (c == '\\') {
      const char32_t decoded = escape();
      if (ok()) {
        char bytes[U8_MAX_LENGTH];
        std::size_t length = 0;
        // This macro does no checking of its own; escape() has already ruled out what UTF-8 can't
        // encode.
        U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(decoded));
        out.append(bytes, length);
      }
      continue;
    }
    const std::size_t begin = mark_.offset;
    advance();
    out.append(text_.substr(begin, mark_.offset - begin));
  }
  return {};
}

// Keeps sign and magnitude apart so that each caller applies its own bounds. Leading zeros are
// accepted, a plus sign or a blank after the minus is not.
std::optional<NotationReader::Integer> NotationReader::integer() {
  skip_blank();
  if (!ok()) return std::nullopt;
  if (at_end()) {
    fail_end();
    return std::nullopt;
  }
  Integer number;
  number.start = mark_;
  if (peek('-')) {
    number.negative = true;
    advance();
  }
  if (at_end() || !is_ascii_digit(text_[mark_.offset])) {
    fail_at(number.start, "Expected integer");
    return std::nullopt;
  }
  while (!at_end() && is_ascii_digit(text_[mark_.offset])) {
    const auto digit = static_cast<std::uint64_t>(text_[mark_.offset] - '0');
    // Tests before multiplying. The maximum ends in 5: with 1844674407370955161 read so far, a
    // next digit 5 still fits, while for 6 the limit drops to 1844674407370955160 and the flag is
    // set. Reading goes on so that the reported stretch covers the whole number.
    if (number.magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) number.overflow = true;
    number.magnitude = number.magnitude * 10 + digit;
    advance();
  }
  return number;
}

std::int64_t NotationReader::read_int64() {
  const std::optional<Integer> number = integer();
  if (!number) return 0;
  constexpr std::uint64_t kMaxPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The negative side reaches one further: 9223372036854775808 is accepted with a minus and
  // refused without.
  if (number->overflow || number->magnitude > kMaxPositive + (number->negative ? 1 : 0)) {
    fail_stretch(number->start, "Integer is out of bounds");
    return 0;
  }
  if (!number->negative) return static_cast<std::int64_t>(number->magnitude);
  // -(2^63) has no positive counterpart, so negate in unsigned arithmetic.
  return static_cast<std::int64_t>(~number->magnitude + 1);
}

std::uint64_t NotationReader::read_unsigned(std::uint64_t max) {
  const std::optional<Integer> number = integer();
  if (!number) return 0;
  // `-0` passes, as its value is zero. `max` itself is still allowed.
  if (number->overflow || (number->negative && number->magnitude != 0) || number->magnitude > max) {
    fail_stretch(number->start, "Integer is out of bounds");
    return 0;
  }
  return number->magnitude;
}

std::uint64_t NotationReader::read_uint64() { return read_unsigned(std::numeric_limits<std::uint64_t>::max()); }

std::uint16_t NotationReader::read_uint16() {
  return static_cast<std::uint16_t>(read_unsigned(std::numeric_limits<std::uint16_t>::max()));
}

// nullopt means None or a failure; ok() tells which.
std::optional<std::int64_t> NotationReader::read_optional_int64() {
  skip_blank();
  if (!ok()) return std::nullopt;
  if (at_end()) {
    fail_end();
    return std::nullopt;
  }
  const std::optional<std::string> word = peek_word();
  if (word && *word == "None") {
    identifier();
    return std::nullopt;
  }
  if (word && *word == "Some") {
    const Mark start = mark_;
    identifier();
    skip_blank();
    if (!ok()) return std::nullopt;
    if (!peek('(')) {
      fail_at(start, "Expected option");
      return std::nullopt;
    }
    // Some( counts as a nesting level here, as it does in skip_value() and in the writer.
    enter();
    advance();
    const std::int64_t value = read_int64();
    skip_blank();
    if (!ok()) return std::nullopt;
    if (at_end()) {
      fail_end();
      return std::nullopt;
    }
    if (!peek(')')) {
      fail("Expected closing `)`");
      return std::nullopt;
    }
    advance();
    leave();
    return value;
  }
  fail("Expected option");
  return std::nullopt;
}

// Gives the position in `names`, and 0 on failure too, so check ok() before using it. `names` must
// not be empty, because the failure message lists it.
std::size_t NotationReader::read_variant(std::string_view enumeration, std::span<const std::string_view> names) {
  skip_blank();
  if (!ok()) return 0;
  if (at_end()) {
    fail_end();
    return 0;
  }
  const Mark start = mark_;
  const std::optional<std::string> name = identifier();
  if (!name) {
    fail("Expected identifier");
    return 0;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == *name) return i;
  }
  fail_stretch(start, "Unexpected variant named " + quoted(*name) + " in enum " + quoted(enumeration) + ", " +
                          expected_names(names));
  return 0;
}

// Starts on a bracket the caller has already seen. Since next_field() gets no known names, its
// first call runs through the whole body and returns -1.
void NotationReader::skip_record_body() {
  enter();
  advance();  // the `(`
  NotationCursor cursor;
  // No field is known, so every field is read as a name and a skipped value.
  while (next_field(cursor, {}, {}) >= 0) {
  }
}

// Checks the form of a value without knowing its type. It stops right after the last token and
// leaves following blanks alone, which next_field() needs to cut out an unknown field's text.
void NotationReader::skip_value() {
  skip_blank();
  if (!ok()) return;
  if (at_end()) return fail_end();
  const char c = text_[mark_.offset];
  NotationCursor cursor;
  if (c == '"') {
    read_text();
  } else if (c == '-' || is_ascii_digit(c)) {
    integer();
  } else if (c == '[') {
    open_list(cursor);
    while (next_element(cursor)) skip_value();
  } else if (c == '{') {
    open_map(cursor);
    while (next_entry(cursor)) {
      // A map's key may be any value, not just a text.
      skip_value();
      colon();
      skip_value();
    }
  } else if (c == '(') {
    skip_record_body();
  } else if (starts_identifier()) {
    // Peeked before it is consumed, because identifier() would give `Some` for `r#Some` as well.
    const std::optional<std::string> word = peek_word();
    identifier();
    const Mark after_word = mark_;
    skip_blank();
    if (!ok()) return;
    if (!peek('(')) {
      // An enumeration value, a boolean or None: the blanks after it belong to what follows.
      mark_ = after_word;
      return;
    }
    // Some( holds a bare value, as in `Some(3)`; after any other name the bracket holds named
    // fields.
    if (word && *word == "Some") {
      enter();
      advance();
      skip_value();
      skip_blank();
      if (!ok()) return;
      if (at_end()) return fail_end();
      if (!peek(')')) return fail("Expected closing `)`");
      advance();
      leave();
    } else {
      skip_record_body();
    }
  } else {
    fail("Expected a value");
  }
}

// Take it at the start of a value, before reading it. It also notes whether reading had failed by
// then, so that skip_failed_value() leaves an older failure alone.
NotationReader::Savepoint NotationReader::savepoint() const {
  Savepoint start;
  start.offset = mark_.offset;
  start.position = mark_.position;
  start.depth = depth_;
  start.failed = !ok();
  return start;
}

// Lets reading go on past a value that is well formed but not acceptable, such as an unknown
// enumeration name. It does nothing if the value was read well. If skipping fails too, that
// failure stays and reading ends.
void NotationReader::skip_failed_value(const Savepoint& start) {
  if (ok() || start.failed) return;
  // Clearing the failure comes first: skip_value() returns at once while one is recorded.
  std::optional<NotationError> failure = std::exchange(error_, std::nullopt);
  mark_ = Mark{start.offset, start.position};
  // The failed attempt may have stopped inside open brackets without calling leave(), so the depth
  // has to go back with the cursor.
  depth_ = start.depth;
  skip_value();
  // Keeps the first skipped failure; later ones are not recorded.
  if (ok() && !dropped_) dropped_ = std::move(failure);
}

// Blanks and comments may follow the value, nothing else. After an earlier failure this adds
// nothing.
void NotationReader::finish() {
  skip_blank();
  if (ok() && !at_end()) fail("Non-whitespace trailing characters");
}

}  // namespace tolvane::ui
