#pragma once
// Adding a repository by its address and key: its document fetched and verified, its icons and
// its first cached copy stored. The new repository joins the list only when the window sends a
// list that holds it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "feed/repository_list.h"
#include "native/http/http_agent.h"
#include "native/jobs/backend_state.h"
#include "native/kes_backend/repository_fetch.h"
#include "native/kes_backend/repository_state.h"

namespace tolvane::native {

// The answer to a key that is not an Ed25519 public key in its text form, English / Arabic.
inline constexpr std::string_view kInvalidRepositoryKey =
    "The repository key is not valid. Paste the public key the repository publishes. / "
    "مفتاح المستودع غير صالح. الصق المفتاح العام الذي ينشره المستودع.";

// The finished repository (status Ok), or the text to show the user; see the checks in the .cpp.
Result<feed::RepositoryConfig> add_repository(const HttpAgent& agent, const std::filesystem::path& data_root,
                                              std::string_view url, std::string_view public_key,
                                              RepositoryState& state = repository_state(),
                                              const RepositorySystem& system = {});

// The worker body of AddRepository: pushes exactly one RepositoryAdded, with the error text
// "Secure connections unavailable" when there is no agent.
void add_repository_job(const std::optional<HttpAgent>& agent, const std::filesystem::path& data_root, std::string url,
                        std::string public_key, const std::shared_ptr<BackendState>& state);

}  // namespace tolvane::native
