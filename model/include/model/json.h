#pragma once
// The strict JSON facility: a parsed document that keeps what typed readers must judge (member
// order, repeated keys, the form of each number), helpers that read records from it uniformly,
// and a writer that produces exact bytes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "base/utf8.h"

namespace tolvane::model {

// ---------------------------------------------------------------------------------------------
// Parsed documents

enum class JsonType : std::uint8_t {
  Null,
  Bool,
  Int,     // a negative JSON integer within signed 64 bits
  UInt,    // a non-negative JSON integer within unsigned 64 bits
  Number,  // any other number (fraction, exponent, or too large): kept as its text
  String,
  Array,
  Object,
};

class JsonValue;
struct JsonMember;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::vector<JsonMember>;  // in document order, repeated keys kept

// A number that is not an integer of 64 bits, as written in the document.
struct JsonNumber {
  std::string text;  // e.g. "12.0", "1e3", "18446744073709551616"
  double value = 0;

  friend bool operator==(const JsonNumber&, const JsonNumber&) = default;
};

class JsonValue {
 public:
  JsonValue() = default;  // null
  // Defined below JsonMember: building the variant needs every alternative complete (clang).
  explicit JsonValue(bool value);
  explicit JsonValue(std::int64_t value);  // a non-negative value is stored as UInt
  explicit JsonValue(std::uint64_t value);
  explicit JsonValue(JsonNumber value);
  explicit JsonValue(std::string value);
  explicit JsonValue(JsonArray items);
  explicit JsonValue(JsonObject members);

  JsonValue(const JsonValue&) = default;
  JsonValue(JsonValue&&) noexcept = default;
  JsonValue& operator=(const JsonValue&) = default;
  JsonValue& operator=(JsonValue&&) noexcept = default;
  // Takes nested containers apart with a work list, so that no nesting depth can exhaust the stack.
  ~JsonValue();

  JsonType type() const { return static_cast<JsonType>(data_.index()); }
  bool is_null() const { return type() == JsonType::Null; }

  // Accessors; each requires the matching type().
  bool as_bool() const { return std::get<bool>(data_); }
  std::int64_t as_int() const { return std::get<std::int64_t>(data_); }
  std::uint64_t as_uint() const { return std::get<std::uint64_t>(data_); }
  const JsonNumber& as_number() const { return std::get<JsonNumber>(data_); }
  const std::string& as_string() const { return std::get<std::string>(data_); }
  const JsonArray& items() const { return std::get<JsonArray>(data_); }
  JsonArray& items() { return std::get<JsonArray>(data_); }
  const JsonObject& members() const { return std::get<JsonObject>(data_); }
  JsonObject& members() { return std::get<JsonObject>(data_); }

  friend bool operator==(const JsonValue&, const JsonValue&) = default;

 private:
  // Alternatives in the order of JsonType.
  std::variant<std::monostate, bool, std::int64_t, std::uint64_t, JsonNumber, std::string, JsonArray, JsonObject> data_;
};

struct JsonMember {
  std::string key;
  JsonValue value;

  friend bool operator==(const JsonMember&, const JsonMember&) = default;
};

inline JsonValue::JsonValue(bool value) : data_(value) {}
inline JsonValue::JsonValue(std::uint64_t value) : data_(value) {}
inline JsonValue::JsonValue(JsonNumber value) : data_(std::move(value)) {}
inline JsonValue::JsonValue(std::string value) : data_(std::move(value)) {}
inline JsonValue::JsonValue(JsonArray items) : data_(std::move(items)) {}
inline JsonValue::JsonValue(JsonObject members) : data_(std::move(members)) {}

// A short English name of a value's type or form, for error texts: "null", "a string", "12.0" …
std::string describe_json(const JsonValue& value);

// The value of the last member named `key` when `value` is an object holding one; null otherwise.
const JsonValue* find_json_member(const JsonValue& value, std::string_view key);

struct JsonReadOptions {
  std::size_t max_depth = 128;  // nested arrays and objects; deeper documents are refused
  bool allow_bom = false;       // accept (and skip) a leading UTF-8 byte-order mark
  // Asked for each member with the depth of the object holding it (1 for the document's own
  // members); a member it answers true for is left out of the document, its value checked for
  // syntax only, at any depth (the depth limit does not apply inside it).
  std::function<bool(std::size_t depth, std::string_view key)> skip_member = nullptr;
};

// Parses one complete JSON document: white space around the value only, strings valid UTF-8.
Result<JsonValue> parse_json(std::string_view text, const JsonReadOptions& options = {});

// ---------------------------------------------------------------------------------------------
// Reading typed values. Each reader checks the JSON type and range and stores into its target;
// an error text describes what was found.

Result<void> read_json(const JsonValue& value, bool& target);
Result<void> read_json(const JsonValue& value, std::string& target);
Result<void> read_json(const JsonValue& value, std::int8_t& target);
Result<void> read_json(const JsonValue& value, std::int16_t& target);
Result<void> read_json(const JsonValue& value, std::int32_t& target);
Result<void> read_json(const JsonValue& value, std::int64_t& target);
Result<void> read_json(const JsonValue& value, std::uint8_t& target);
Result<void> read_json(const JsonValue& value, std::uint16_t& target);
Result<void> read_json(const JsonValue& value, std::uint32_t& target);
Result<void> read_json(const JsonValue& value, std::uint64_t& target);

// Adapts a reader `Result<T>(const JsonValue&)` (such as a record's deserialize function) to the
// form the helpers below take: `Result<void>(const JsonValue&, T&)`.
template <typename Fn>
auto json_via(Fn fn) {
  return [fn](const JsonValue& value, auto& target) -> Result<void> {
    auto read = fn(value);
    if (!read) return make_error(read.error());
    target = std::move(read).value();
    return {};
  };
}

namespace json_detail {
template <typename T>
Result<void> read_default(const JsonValue& value, T& target) {
  return read_json(value, target);
}
using ElementReader = std::function<Result<void>(const JsonValue&)>;
Result<void> read_elements(const JsonValue& value, const ElementReader& read_next);
Result<void> read_entries(const JsonValue& value,
                          const std::function<Result<void>(const std::string&, const JsonValue&)>& read_entry);
}  // namespace json_detail

// A JSON array read element by element into a list.
template <typename T, typename Reader>
Result<void> read_json_list(const JsonValue& value, std::vector<T>& target, const Reader& reader) {
  std::vector<T> list;
  Result<void> status = json_detail::read_elements(value, [&](const JsonValue& element) -> Result<void> {
    T item{};
    Result<void> read = reader(element, item);
    if (read) list.push_back(std::move(item));
    return read;
  });
  if (status) target = std::move(list);
  return status;
}

// A JSON object read as a map keyed by the member names; a repeated key keeps the later value.
template <typename T, typename Reader>
Result<void> read_json_map(const JsonValue& value, std::map<std::string, T>& target, const Reader& reader) {
  std::map<std::string, T> map;
  Result<void> status =
      json_detail::read_entries(value, [&](const std::string& key, const JsonValue& element) -> Result<void> {
        T item{};
        Result<void> read = reader(element, item);
        if (read) map.insert_or_assign(key, std::move(item));
        return read;
      });
  if (status) target = std::move(map);
  return status;
}

// ---------------------------------------------------------------------------------------------
// Records: a JSON object with known fields in any order (unknown members skipped, a repeated known
// field refused), or the array of its field values in declared order.

struct JsonField {
  enum class Presence : std::uint8_t {
    Required,  // must occur and must not be null
    Optional,  // absent or null leaves the target as it is (its default)
  };
  std::string_view name;
  Presence presence = Presence::Required;
  std::function<Result<void>(const JsonValue&)> read;  // never called with null for optional fields
};

namespace json_detail {
template <typename T, typename Reader>
JsonField make_field(std::string_view name, JsonField::Presence presence, T& target, Reader reader) {
  return {name, presence, [&target, reader](const JsonValue& v) -> Result<void> { return reader(v, target); }};
}
}  // namespace json_detail

// A required field read with read_json, or with a reader `Result<void>(const JsonValue&, T&)`.
template <typename T, typename Reader>
JsonField json_required(std::string_view name, T& target, Reader reader) {
  return json_detail::make_field(name, JsonField::Presence::Required, target, reader);
}
template <typename T>
JsonField json_required(std::string_view name, T& target) {
  return json_required(name, target, json_detail::read_default<T>);
}

// An optional field whose absence or null keeps the target's current (default) value.
template <typename T, typename Reader>
JsonField json_defaulted(std::string_view name, T& target, Reader reader) {
  return json_detail::make_field(name, JsonField::Presence::Optional, target, reader);
}
template <typename T>
JsonField json_defaulted(std::string_view name, T& target) {
  return json_defaulted(name, target, json_detail::read_default<T>);
}

// An optional field whose absence or null means none.
template <typename T, typename Reader>
JsonField json_optional(std::string_view name, std::optional<T>& target, Reader reader) {
  return json_defaulted(name, target, [reader](const JsonValue& v, std::optional<T>& slot) -> Result<void> {
    T value{};
    Result<void> read = reader(v, value);
    if (read) slot = std::move(value);
    return read;
  });
}
template <typename T>
JsonField json_optional(std::string_view name, std::optional<T>& target) {
  return json_optional(name, target, json_detail::read_default<T>);
}

struct JsonRecordOptions {
  // Shorter lengths the array form may have besides one element per field (a record whose last
  // fields may be left out).
  std::vector<std::size_t> short_array_lengths;
};

// Reads a record into the fields' targets. Errors: "duplicate field `x`", "missing field `x`",
// "field `x`: …" for a value the field refuses, and texts for a wrong shape.
Result<void> read_json_record(const JsonValue& value, std::initializer_list<JsonField> fields,
                              const JsonRecordOptions& options = {});

// ---------------------------------------------------------------------------------------------
// Writing

struct JsonFormat {
  bool pretty = false;
  int indent = 2;                    // spaces per level, pretty form only
  std::string_view line_end = "\n";  // pretty form only

  static JsonFormat compact() { return {}; }
  static JsonFormat pretty_with(int indent, std::string_view line_end) { return {true, indent, line_end}; }
};

// Writes one JSON document to a text, event by event. Compact: no white space at all. Pretty:
// every member or element on its own line, `"key": value`, empty containers as "{}" and "[]",
// no line end after the last bracket. A string that is not valid UTF-8 makes the writer fail.
class JsonWriter {
 public:
  explicit JsonWriter(JsonFormat format = JsonFormat::compact());

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);  // inside an object, before each value

  void null();
  void boolean(bool value);
  void integer(std::int64_t value);
  void unsigned_integer(std::uint64_t value);
  void string(std::string_view text);

  bool ok() const { return ok_; }
  // The document; an error when a string was not valid UTF-8.
  Result<std::string> finish() &&;

 private:
  struct Level {
    bool object;
    std::size_t count;
  };
  void before_value();
  void close(char bracket);
  void new_line(std::size_t depth);

  JsonFormat format_;
  std::string out_;
  std::vector<Level> levels_;
  bool after_key_ = false;
  bool ok_ = true;
};

// Appends `text` as a JSON string: `"` and `\` escaped, \b \f \n \r \t, other controls as \u00xx,
// everything else as it is. False (nothing appended) when the text is not valid UTF-8.
bool append_json_string(std::string& out, std::string_view text);

}  // namespace tolvane::model
