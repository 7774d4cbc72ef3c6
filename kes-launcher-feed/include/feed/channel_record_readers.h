#pragma once
// Readers of the channel records from the strict JSON document tree. A record is an object (any
// member order, unknown members skipped, a repeated known member refused) or the array of its
// values in declared order. Any failure fails the whole read; the text says what was wrong.

#include <optional>
#include <vector>

#include "base/result.h"
#include "feed/channel_records.h"
#include "model/json.h"

namespace tolvane::feed {

// A wire name as a string, or as an object whose one member is the name with the value null.
Result<void> read_platform(const model::JsonValue& value, Platform& target);

// The index member `products`.
Result<void> read_wire_products(const model::JsonValue& value, std::vector<WireProduct>& target);

// The manifest member `files`.
Result<void> read_manifest_files(const model::JsonValue& value, std::vector<ManifestFile>& target);

// A Requirements object, or null for none.
Result<void> read_requirements(const model::JsonValue& value, std::optional<Requirements>& target);

}  // namespace tolvane::feed
