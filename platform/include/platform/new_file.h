#pragma once
// Creating a file only where nothing of that name exists yet.

#include <filesystem>

#include "base/result.h"

namespace tolvane::platform {

enum class NewFile {
  Created,  // an empty file was made
  Exists,   // an entry of that name was there already (a link counts, and is not followed)
};

// Creates an empty file at `path` unless any entry of that name exists. The error is the system's
// text for every other failure.
Result<NewFile> create_new_file(const std::filesystem::path& path);

}  // namespace tolvane::platform
