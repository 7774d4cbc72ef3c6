#pragma once
// Whether a catalog product's repository still permits installing it.

#include <optional>
#include <string>
#include <string_view>

#include "native/kes_backend/repository_fetch.h"
#include "native/kes_backend/repository_state.h"

namespace tolvane::native {

// None when the repositories do not stand in the way; otherwise the reason, shown unchanged:
// "No longer listed / …", "Not supported by this Tolvane version", "Repository disabled",
// "Repository settings changed; refresh before installing / …", "Repository expired / …", or
// the English label of the repository's status.
std::optional<std::string> repository_block_reason(std::string_view product_id,
                                                   RepositoryState& state = repository_state(),
                                                   const RepositorySystem& system = {});

}  // namespace tolvane::native
