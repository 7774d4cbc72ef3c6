/*
 * Holds the parts of JsonValue that need care, plus the UTF-8 checks. Nested values are destroyed
 * through a work list instead of recursion, so the depth of a document does not use up the stack.
 * Validation and repair of text share one sequence decoder and so agree on what is well formed.
 */
#include <string>
#include <vector>

#include "native/json.h"

namespace tolvane::native {

namespace {

// Looks at direct children only, which is enough to tell whether ordinary destruction would go
// deeper than one level.
bool has_nested_container(const JsonValue& value) {
  if (value.type() == JsonType::Array) {
    for (const JsonValue& item : value.items()) {
      if (item.type() == JsonType::Array || item.type() == JsonType::Object) return true;
    }
  } else if (value.type() == JsonType::Object) {
    for (const JsonMember& member : value.members()) {
      if (member.value.type() == JsonType::Array || member.value.type() == JsonType::Object) return true;
    }
  }
  return false;
}

// Moves the children of a container onto the work list and leaves the container empty.
void take_children(JsonValue& value, std::vector<JsonValue>& pending) {
  if (value.type() == JsonType::Array) {
    for (JsonValue& item : value.items()) pending.push_back(std::move(item));
    value.items().clear();
  } else if (value.type() == JsonType::Object) {
    for (JsonMember& member : value.members()) pending.push_back(std::move(member.value));
    value.members().clear();
  }
}

// Length of the well-formed UTF-8 sequence at text[pos], or 0 when it is ill-formed
// (overlong forms, surrogates and values above U+10FFFF included).
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos) {
  // The caller must pass a position inside the text, since the lead byte is read without a bounds
  // check.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Only the second byte has special limits. After E0 it starts at A0, as anything lower would
    // encode a value below U+0800; after ED it stops at 9F, just before the surrogates at U+D800.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is ill-formed, and the reads below stay in bounds.
  if (pos + length > text.size()) return 0;
  if (byte(pos + 1) < low || byte(pos + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

// Non-negative numbers are stored unsigned, so 5 has the same form whether it came from a signed
// or an unsigned value.
JsonValue::JsonValue(std::int64_t value) {
  if (value >= 0) {
    data_ = static_cast<std::uint64_t>(value);
  } else {
    data_ = value;
  }
}

JsonValue::~JsonValue() {
  // Plain containers (the common case) are destroyed the ordinary way, one level deep.
  if (!has_nested_container(*this)) return;
  std::vector<JsonValue> pending;
  take_children(*this, pending);
  while (!pending.empty()) {
    JsonValue next = std::move(pending.back());
    pending.pop_back();
    // Once its children are moved out, next is empty and its own destructor returns at the first
    // test, so the calls do not nest.
    take_children(next, pending);
  }
}

std::string describe_json(const JsonValue& value) {
  switch (value.type()) {
    case JsonType::Null:
      return "null";
    case JsonType::Bool:
      return value.as_bool() ? "true" : "false";
    case JsonType::Int:
      return std::to_string(value.as_int());
    case JsonType::UInt:
      return std::to_string(value.as_uint());
    case JsonType::Number:
      return value.as_number().text;
    case JsonType::String:
      return "a string";
    case JsonType::Array:
      return "an array";
    case JsonType::Object:
      return "an object";
  }
  return "a value";
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = utf8_sequence_length(text, pos);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = utf8_sequence_length(text, pos);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Steps one byte, so each bad byte gets its own U+FFFD: a cut-off "E2 82" at the end becomes
      // two of them.
      ++pos;
    } else {
      out.append(text, pos, length);
      pos += length;
    }
  }
  return out;
}

}  // namespace tolvane::native
