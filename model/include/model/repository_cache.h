#pragma once
// The cached copy of a repository document and its signature (repository.json in the
// repository's cache folder).

#include <optional>
#include <string>

namespace tolvane::model {

struct Cached {
  std::string body;                      // the repository document exactly as fetched
  std::optional<std::string> signature;  // the signature file's text; none when there is none

  friend bool operator==(const Cached&, const Cached&) = default;
};

// The stored form: compact JSON {"body":…,"signature":…} with the signature null when absent.
// Texts that are not valid UTF-8 are written with U+FFFD in place of the bad bytes, so the stored
// copy then no longer verifies, but the file is still JSON.
std::string serialize_cached(const Cached& cached);

}  // namespace tolvane::model
