/*
 * Joins repository and tag into GitHub addresses exactly as given. The download base ends in a
 * slash and the releases base does not, which callers' prefix checks depend on.
 */
#include "model/github_web.h"

namespace tolvane::model {

std::string github_releases_base(std::string_view repo) {
  std::string address(kGitHubWebUrl);
  address.append("/").append(repo).append("/releases");
  return address;
}

std::string github_download_base(std::string_view repo) { return github_releases_base(repo) + "/download/"; }

std::string github_release_page(std::string_view repo, std::string_view tag) {
  std::string address = github_releases_base(repo);
  address.append("/tag/").append(tag);
  return address;
}

}  // namespace tolvane::model
