#pragma once
// Where the new launcher is downloaded from for this computer, when this copy cannot replace
// itself: the launcher update dialog and the library's update banner both offer it.

#include <cstdint>
#include <span>
#include <string>

#include "model/brand_profile.h"
#include "model/release.h"

namespace tolvane::ui {

// The package kinds offered for the launcher on an operating system (HostOs byte), best first.
std::span<const model::PackageKind> launcher_download_kinds(std::uint8_t os);

// The address "Download" opens: the release's asset for this computer (asset names beginning with
// the launcher's id in the active profile), else the release's page.
std::string launcher_download_url(const model::BrandProfile& profile, const model::Release& release, std::uint8_t os,
                                  std::uint8_t arch);

}  // namespace tolvane::ui
