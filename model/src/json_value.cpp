/*
 * Holds the parts of JsonValue that need more than a line: storing integers, taking down deep
 * trees, finding members and describing values in error messages.
 */
#include <string>
#include <vector>

#include "model/json.h"

namespace tolvane::model {

namespace {

// Looks one level down only, which is enough to tell whether ordinary destruction would go deeper.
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

}  // namespace

// Non-negative values are stored unsigned, so 5 has the same type whether it came in signed or
// unsigned. Readers rely on this: type Int means a negative number.
JsonValue::JsonValue(std::int64_t value) {
  if (value >= 0) {
    data_ = static_cast<std::uint64_t>(value);
  } else {
    data_ = value;
  }
}

// Ordinary destruction would recurse once per nesting level and could exhaust the call stack, so
// nested trees are flattened onto a list on the heap.
JsonValue::~JsonValue() {
  // Plain containers (the common case) are destroyed the ordinary way, one level deep.
  if (!has_nested_container(*this)) return;
  std::vector<JsonValue> pending;
  take_children(*this, pending);
  while (!pending.empty()) {
    JsonValue next = std::move(pending.back());
    pending.pop_back();
    // `next` is left without children, so its own destructor returns at once at the end of the
    // pass. For [[[1]]] the list holds [[1]], then [1], then 1.
    take_children(next, pending);
  }
}

// Searches from the back, so the last of several equal keys wins: "a" in {"a":1,"a":2} gives 2.
// The pointer leads into `value` and lasts no longer than it does.
const JsonValue* find_json_member(const JsonValue& value, std::string_view key) {
  if (value.type() != JsonType::Object) return nullptr;
  const JsonObject& members = value.members();
  for (auto member = members.rbegin(); member != members.rend(); ++member) {
    if (member->key == key) return &member->value;
  }
  return nullptr;
}

// Numbers, booleans and null are shown by value, strings and containers only by kind.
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

}  // namespace tolvane::model
