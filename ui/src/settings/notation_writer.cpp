/*
 * Builds notation text in one growing string from calls that follow the shape of the value: open a
 * bracket, announce each item, write it, close the bracket. A stack holds the open brackets with
 * their item counts, from which commas and, with a layout, line ends and indentation are worked
 * out. The first failure is kept and makes later writing calls do nothing, so callers need to
 * check just the result of finish().
 */
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "base/ascii.h"
#include "base/trim.h"
#include "base/utf8.h"
#include "notation_chars.h"
#include "ui/settings/notation.h"

namespace tolvane::ui {

NotationWriter::NotationWriter(PrettyLayout layout) : pretty_(std::move(layout)) {}

void NotationWriter::fail(std::string message) {
  if (!error_) error_ = std::move(message);
}

// Reads the layout without a test, so call it with one set.
void NotationWriter::indent(std::size_t levels) {
  for (std::size_t i = 0; i < levels; ++i) out_ += pretty_->indent;
}

void NotationWriter::open(Level level, char bracket) {
  if (!ok()) return;
  // The same limit as in the reader, so that what is written here is not nested too deep to be
  // read back.
  if (open_.size() >= static_cast<std::size_t>(kNotationDepthLimit)) {
    fail("Exceeded the nesting limit of " + std::to_string(kNotationDepthLimit));
    return;
  }
  out_ += bracket;
  open_.push_back(Open{level});
}

void NotationWriter::close(char bracket) {
  if (!ok() || open_.empty()) return;
  const Open closing = open_.back();
  open_.pop_back();
  // With a layout, the last item gets a comma and the bracket its own line. Empty brackets stay
  // together, as in `[]`.
  if (pretty_ && closing.level != Level::Some && closing.items > 0) {
    out_ += ',';
    out_ += pretty_->line_end;
    std::size_t levels = 0;
    // Counted after the pop, so the bracket lines up with the line that opened it.
    for (const Open& around : open_) levels += around.level != Level::Some ? 1 : 0;
    indent(levels);
  }
  out_ += bracket;
}

void NotationWriter::begin_item() {
  if (!ok() || open_.empty()) return;
  Open& current = open_.back();
  if (pretty_) {
    // The comma goes in front of an item, since whether another follows is unknown when one is
    // written.
    if (current.items > 0) out_ += ',';
    out_ += pretty_->line_end;
    // A Some( holds one value inline, so it adds no indentation.
    std::size_t levels = 0;
    for (const Open& around : open_) levels += around.level != Level::Some ? 1 : 0;
    indent(levels);
  } else if (current.items > 0) {
    out_ += ',';
  }
  ++current.items;
}

void NotationWriter::open_record() { open(Level::Record, '('); }
void NotationWriter::close_record() { close(')'); }
void NotationWriter::open_list() { open(Level::List, '['); }
void NotationWriter::element() { begin_item(); }
void NotationWriter::close_list() { close(']'); }
void NotationWriter::open_map() { open(Level::Map, '{'); }
void NotationWriter::entry() { begin_item(); }
void NotationWriter::close_map() { close('}'); }
void NotationWriter::open_some() {
  if (!ok()) return;
  out_ += "Some";
  open(Level::Some, '(');
}
void NotationWriter::close_some() { close(')'); }

void NotationWriter::colon() {
  if (!ok()) return;
  out_ += ':';
  if (pretty_) out_ += pretty_->separator;
}

void NotationWriter::field(std::string_view name_text) {
  begin_item();
  name(name_text);
  colon();
}

void NotationWriter::field_text(std::string_view text) {
  begin_item();
  // Takes a whole field, name and colon included, and writes it unchanged.
  if (ok()) out_ += text;
}

void NotationWriter::boolean(bool value) {
  if (ok()) out_ += value ? "true" : "false";
}

void NotationWriter::integer(std::int64_t value) {
  if (ok()) out_ += std::to_string(value);
}

void NotationWriter::unsigned_integer(std::uint64_t value) {
  if (ok()) out_ += std::to_string(value);
}

void NotationWriter::none() {
  if (ok()) out_ += "None";
}

void NotationWriter::name(std::string_view identifier) {
  if (!ok()) return;
  if (!is_identifier(identifier)) {
    fail("Invalid identifier `" + to_valid_utf8(identifier) + "`");
    return;
  }
  // Without the prefix the reader would take such a name for one of the notation's own words;
  // `true` becomes `r#true`.
  if (is_notation_word(identifier)) out_ += "r#";
  out_ += identifier;
}

void NotationWriter::text(std::string_view value) {
  if (!ok()) return;
  out_ += '"';
  for (std::size_t at = 0; at < value.size();) {
    const std::optional<Utf8Char> c = decode_utf8_at(value, at);
    if (!c) {
      fail("A text is not valid UTF-8");
      return;
    }
    switch (c->code_point) {
      case U'\\':
        out_ += "\\\\";
        break;
      case U'"':
        out_ += "\\\"";
        break;
      case U'\'':
        out_ += "\\'";
        break;
      case U'\0':
        out_ += "\\0";
        break;
      case U'\t':
        out_ += "\\t";
        break;
      case U'\n':
        out_ += "\\n";
        break;
      case U'\r':
        out_ += "\\r";
        break;
      default:
        if (needs_unicode_escape(c->code_point)) {
          char hex[16];
          std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(c->code_point));
          out_ += hex;
        } else {
          out_.append(value.substr(at, c->length));
        }
    }
    at += c->length;
  }
  out_ += '"';
}

// Moves the text or the failure out, so the writer is used up afterwards.
Result<std::string> NotationWriter::finish() && {
  if (error_) return make_error(std::move(*error_));
  return std::move(out_);
}

}  // namespace tolvane::ui
