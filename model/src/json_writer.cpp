/*
 * Writes JSON text piece by piece into one string. Each value or key first passes before_value,
 * which puts in the comma and line break that its place calls for, using the stack of open
 * containers and the flag set by key. Invalid UTF-8 does not stop the writing; it is remembered
 * and makes finish return an error. Callers must balance begin and end calls and write a key
 * before each value in an object, as nothing here checks it.
 */
#include <string>

#include "model/json.h"

namespace tolvane::model {

// The check comes before the first append, so on false `out` is unchanged.
bool append_json_string(std::string& out, std::string_view text) {
  if (!is_valid_utf8(text)) return false;
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0x0F];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return true;
}

JsonWriter::JsonWriter(JsonFormat format) : format_(format) {}

void JsonWriter::new_line(std::size_t depth) {
  out_ += format_.line_end;
  out_.append(depth * static_cast<std::size_t>(format_.indent), ' ');
}

void JsonWriter::before_value() {
  // The key has already written the separator and counted the member, so its value follows
  // directly.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (level.count++ > 0) out_ += ',';
  if (format_.pretty) new_line(levels_.size());
}

void JsonWriter::begin_object() {
  before_value();
  out_ += '{';
  levels_.push_back({true, 0});
}

void JsonWriter::begin_array() {
  before_value();
  out_ += '[';
  levels_.push_back({false, 0});
}

void JsonWriter::close(char bracket) {
  const bool had_members = levels_.back().count > 0;
  // The level goes first, so that the bracket is indented like the line that opened the container.
  // An empty container closes on the same line, as {}.
  levels_.pop_back();
  if (format_.pretty && had_members) new_line(levels_.size());
  out_ += bracket;
}

void JsonWriter::end_object() { close('}'); }
void JsonWriter::end_array() { close(']'); }

void JsonWriter::key(std::string_view name) {
  before_value();
  if (!append_json_string(out_, name)) ok_ = false;
  out_ += format_.pretty ? ": " : ":";
  after_key_ = true;
}

void JsonWriter::null() {
  before_value();
  out_ += "null";
}

void JsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void JsonWriter::integer(std::int64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void JsonWriter::unsigned_integer(std::uint64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void JsonWriter::string(std::string_view text) {
  before_value();
  if (!append_json_string(out_, text)) ok_ = false;
}

Result<std::string> JsonWriter::finish() && {
  if (!ok_) return make_error("text is not valid UTF-8");
  return std::move(out_);
}

}  // namespace tolvane::model
