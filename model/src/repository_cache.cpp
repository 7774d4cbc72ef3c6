/*
 * Writes a cached body and signature as a JSON object, both made valid UTF-8 first; a missing
 * signature becomes null, not "".
 */
#include "model/repository_cache.h"

#include "base/utf8.h"
#include "model/json.h"

namespace tolvane::model {

std::string serialize_cached(const Cached& cached) {
  std::string out = "{\"body\":";
  append_json_string(out, to_valid_utf8(cached.body));
  out += ",\"signature\":";
  if (cached.signature) {
    append_json_string(out, to_valid_utf8(*cached.signature));
  } else {
    out += "null";
  }
  out += '}';
  return out;
}

}  // namespace tolvane::model
