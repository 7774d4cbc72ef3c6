#pragma once
// The rules of the details page's body: which picture the carousel leads with and how its arrows
// step, the thumbnail width, the description's paragraphs and the facts of the latest release.
// The drawing lives in details_body.h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/asset_choice.h"
#include "model/brand_profile.h"
#include "ui/app/app_row.h"

namespace tolvane::ui {

inline constexpr float kThumbnailGap = 8.0f;
// Pictures are shown 16:10: their height is this times their width.
inline constexpr float kPictureAspect = 0.625f;

// The picture shown large: `index` clamped to the last of `count` pictures (count > 0), so that
// the lead picture, the counter and the outlined thumbnail always agree.
std::size_t lead_picture(std::size_t index, std::size_t count);
// The arrows' steps, wrapping at either end, from the clamped index.
std::size_t previous_picture(std::size_t index, std::size_t count);
std::size_t next_picture(std::size_t index, std::size_t count);

// The caption under the lead picture: the caption alone for one picture, else "{caption} · k/n".
std::string picture_caption_line(std::string_view caption, std::size_t index, std::size_t count);

// Tiles of the thumbnail strip share `width` with 8 points between them; at least 1 point wide.
float thumbnail_width(float width, std::size_t count);

// The description's paragraphs: split at blank lines, trimmed, empty ones left out.
std::vector<std::string_view> description_paragraphs(std::string_view description);

// The package kinds the details page offers a download size for on a system.
std::vector<model::PackageKind> details_download_kinds(model::HostOs os);

// One cell of the release facts: an English caption (translated when drawn) and its value.
struct ReleaseFact {
  std::string caption;
  std::string value;
  friend bool operator==(const ReleaseFact&, const ReleaseFact&) = default;
};

// "Version", "Released" (with a publication time), "Download" (an asset for this computer) and
// "Platforms", in this order; empty while no release is known.
std::vector<ReleaseFact> release_facts(const AppRow& row, const model::ProfileDetails& details,
                                       std::uint8_t platform_os, std::uint8_t platform_arch);

}  // namespace tolvane::ui
