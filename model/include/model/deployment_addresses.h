#pragma once
// The maker's deployment values: the hosts and addresses that the built-in catalog, the built-in
// brand profile and the download channel are built from. Each value lives here once.

#include <string_view>

namespace tolvane::model {

// Host of the maker's download channel, repository document and icons (no scheme, no path).
inline constexpr std::string_view kMakerDownloadHost = "download.kesmark.com";

// The maker's web site: the "Website" link and the base of product pages (no trailing slash).
inline constexpr std::string_view kMakerSiteUrl = "https://kesmark.com";

// Host of the Pendry channel index and catalog of the installer manager (no scheme, no path).
inline constexpr std::string_view kPendryDownloadHost = "download.pendry.org";

// The Pendry web site, home of the installer manager's pages (no trailing slash).
inline constexpr std::string_view kPendrySiteUrl = "https://pendry.org";

// The maker's organisation on GitHub: the owner part of every built-in repository.
inline constexpr std::string_view kGitHubOrganisation = "kesmark";

// Scheme and host of GitHub's web pages (releases and repository pages), no trailing slash.
inline constexpr std::string_view kGitHubWebUrl = "https://github.com";

// The maker's reverse-domain prefix of desktop application ids; ends with a dot.
inline constexpr std::string_view kDesktopAppIdPrefix = "com.kesmark.";

}  // namespace tolvane::model
