#pragma once
// Addresses on the GitHub web site, and the maker's organisation there.

#include <string>
#include <string_view>

#include "model/deployment_addresses.h"

namespace tolvane::model {

// The site is kGitHubWebUrl and the maker's organisation kGitHubOrganisation
// (model/deployment_addresses.h); owner names are compared with the organisation ignoring ASCII
// case.

// The repository text ("owner/name") and the tag are put in as they are.
std::string github_releases_base(std::string_view repo);                       // site "/" repo "/releases"
std::string github_download_base(std::string_view repo);                       // site "/" repo "/releases/download/"
std::string github_release_page(std::string_view repo, std::string_view tag);  // … "/releases/tag/" tag

}  // namespace tolvane::model
