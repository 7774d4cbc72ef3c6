#pragma once
// Whether a catalog product's repository still permits installing it.

#include <string_view>

#include "base/result.h"

#include "native/kes_backend/repository_fetch.h"
#include "native/kes_backend/repository_state.h"

namespace tolvane::native {

// Success when the repositories do not stand in the way; otherwise refused with the reason, shown
// unchanged:
// "No longer listed / …", "Not supported by this Tolvane version", "Repository disabled",
// "Repository settings changed; refresh before installing / …", "Repository expired / …", or
// the English label of the repository's status.
Result<void> repository_block_reason(std::string_view product_id, RepositoryState& state = repository_state(),
                                     const RepositorySystem& system = {});

}  // namespace tolvane::native
