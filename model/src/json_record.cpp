/*
 * Turns a parsed JsonValue into typed C++ values and reports the first mismatch as an error text.
 * The read_json overloads take single scalars, read_elements and read_entries hand array elements
 * or object members to a callback, and read_json_record fills the targets behind a list of
 * JsonField. These calls nest through the field readers, and a failing field, element or entry
 * puts its place in front of the message. Targets are written as reading goes on, so after an
 * error those already read keep their new values.
 */
#include <algorithm>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "model/json.h"

namespace tolvane::model {

namespace {

Error expected(std::string_view what, const JsonValue& found) {
  return make_error("expected " + std::string(what) + ", found " + describe_json(found));
}

template <typename Int>
Result<void> read_integer(const JsonValue& value, Int& target) {
  using Limits = std::numeric_limits<Int>;
  // std::to_string promotes the 8-bit and 16-bit types to int, so the limits of int8_t appear as
  // "-128 to 127" and not as characters.
  const auto out_of_range = [&] {
    return make_error("integer " + describe_json(value) + " out of range (" + std::to_string(Limits::min()) + " to " +
                      std::to_string(Limits::max()) + ")");
  };
  if (value.type() == JsonType::UInt) {
    // A UInt is never negative, so only the upper limit needs a check: for int8_t, 127 passes and
    // 128 is refused.
    if (value.as_uint() > static_cast<std::uint64_t>(Limits::max())) return out_of_range();
    target = static_cast<Int>(value.as_uint());
    return {};
  }
  if (value.type() == JsonType::Int) {
    // Int holds negative numbers only.
    if constexpr (std::is_unsigned_v<Int>) {
      return out_of_range();
    } else {
      // The value is negative here, so only the lower limit can be crossed: for int8_t, -128
      // passes and -129 is refused.
      if (value.as_int() < static_cast<std::int64_t>(Limits::min())) return out_of_range();
      target = static_cast<Int>(value.as_int());
      return {};
    }
  }
  // A number written as 1.0 arrives as type Number and is refused here, although its value is
  // whole.
  return expected("an integer", value);
}

// Contexts pile up from the inside out: an error in the third element of a list field reads "field
// `files`: element 2: expected a string, found 5".
Result<void> with_context(Result<void> status, const std::string& context) {
  if (status) return status;
  return make_error(context + ": " + status.error());
}

std::string field_context(std::string_view name) { return "field `" + std::string(name) + "`"; }

Result<void> read_field(const JsonField& field, const JsonValue& value) {
  // Null counts as absent for an Optional field and leaves its target as it was; with any other
  // presence it goes to the reader like other values.
  if (value.is_null() && field.presence == JsonField::Presence::Optional) return {};
  return with_context(field.read(value), field_context(field.name));
}

// Matches members to fields by name, so their order in the document is free. `seen` runs parallel
// to `fields` and serves twice: during the loop it catches a repeated field, after it a missing
// one. A repeated unknown member is no error.
Result<void> read_object_record(const JsonObject& members, std::initializer_list<JsonField> fields) {
  std::vector<bool> seen(fields.size(), false);
  for (const JsonMember& member : members) {
    const auto field =
        std::find_if(fields.begin(), fields.end(), [&](const JsonField& f) { return f.name == member.key; });
    if (field == fields.end()) continue;  // unknown members are skipped with their value
    const auto index = static_cast<std::size_t>(field - fields.begin());
    if (seen[index]) return make_error("duplicate field `" + member.key + "`");
    seen[index] = true;
    if (Result<void> read = read_field(*field, member.value); !read) return read;
  }
  std::size_t index = 0;
  for (const JsonField& field : fields) {
    // The increment stands in the first operand because && always evaluates that one; in the
    // second, the index would fall behind the field.
    if (!seen[index++] && field.presence == JsonField::Presence::Required) {
      return make_error("missing field `" + std::string(field.name) + "`");
    }
  }
  return {};
}

// Matches elements to fields by position, so the order of `fields` is part of the format.
Result<void> read_array_record(const JsonArray& items, std::initializer_list<JsonField> fields,
                               const JsonRecordOptions& options) {
  const std::size_t count = items.size();
  if (count > fields.size()) {
    return make_error("array of " + std::to_string(count) + " elements, expected " + std::to_string(fields.size()));
  }
  const auto& shorts = options.short_array_lengths;
  // With six fields and the short lengths 4 and 5, an array of three fails and names the fourth
  // field, the first one without an element. An array of four passes and leaves the last two
  // targets untouched.
  if (count < fields.size() && std::find(shorts.begin(), shorts.end(), count) == shorts.end()) {
    return make_error("missing field `" + std::string(fields.begin()[count].name) + "`");
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (Result<void> read = read_field(fields.begin()[i], items[i]); !read) return read;
  }
  return {};
}

}  // namespace

// Takes only a JSON boolean; 0, 1 or the string "true" are errors.
Result<void> read_json(const JsonValue& value, bool& target) {
  if (value.type() != JsonType::Bool) return expected("a boolean", value);
  target = value.as_bool();
  return {};
}

Result<void> read_json(const JsonValue& value, std::string& target) {
  if (value.type() != JsonType::String) return expected("a string", value);
  target = value.as_string();
  return {};
}

Result<void> read_json(const JsonValue& value, std::int8_t& target) { return read_integer(value, target); }
Result<void> read_json(const JsonValue& value, std::int16_t& target) { return read_integer(value, target); }
Result<void> read_json(const JsonValue& value, std::int32_t& target) { return read_integer(value, target); }
Result<void> read_json(const JsonValue& value, std::int64_t& target) { return read_integer(value, target); }
Result<void> read_json(const JsonValue& value, std::uint8_t& target) { return read_integer(value, target); }
Result<void> read_json(const JsonValue& value, std::uint16_t& target) { return read_integer(value, target); }
Result<void> read_json(const JsonValue& value, std::uint32_t& target) { return read_integer(value, target); }
Result<void> read_json(const JsonValue& value, std::uint64_t& target) { return read_integer(value, target); }

namespace json_detail {

// Stops at the first element that fails; the ones before it have already gone through `read_next`.
// Elements are counted from 0 in the message.
Result<void> read_elements(const JsonValue& value, const ElementReader& read_next) {
  if (value.type() != JsonType::Array) return expected("an array", value);
  std::size_t index = 0;
  for (const JsonValue& item : value.items()) {
    if (Result<void> read = with_context(read_next(item), "element " + std::to_string(index)); !read) return read;
    ++index;
  }
  return {};
}

// Members come in document order and a repeated key is passed on each time, so what a duplicate
// means is up to `read_entry`.
Result<void> read_entries(const JsonValue& value,
                          const std::function<Result<void>(const std::string&, const JsonValue&)>& read_entry) {
  if (value.type() != JsonType::Object) return expected("an object", value);
  for (const JsonMember& member : value.members()) {
    if (Result<void> read = with_context(read_entry(member.key, member.value), "entry `" + member.key + "`"); !read) {
      return read;
    }
  }
  return {};
}

}  // namespace json_detail

// `options` matters only for the array form; the object form finds missing fields by their
// presence.
Result<void> read_json_record(const JsonValue& value, std::initializer_list<JsonField> fields,
                              const JsonRecordOptions& options) {
  if (value.type() == JsonType::Object) return read_object_record(value.members(), fields);
  if (value.type() == JsonType::Array) return read_array_record(value.items(), fields, options);
  return expected("an object or an array", value);
}

}  // namespace tolvane::model
