#pragma once
// The rules of the details drawer's panel: its tint, the width of its link buttons, whether the
// build notice shows, and the address of an app's product page. The drawing lives in
// details_drawer.h.

#include <optional>
#include <string>
#include <string_view>

#include "model/brand_profile.h"
#include "ui/app/app_row.h"
#include "ui/graphics/colour.h"

namespace tolvane::ui {

inline constexpr float kDrawerMargin = 24.0f;
inline constexpr float kAccentStripHeight = 2.0f;
inline constexpr float kDrawerIconSize = 112.0f;

// The app's accent at alpha 23 on the dark theme and 18 on the light one, premultiplied.
Colour panel_tint(const model::Rgb& accent, bool dark);
// The accent, opaque.
Colour accent_colour(const model::Rgb& accent);

// Three link buttons share the panel width with two item gaps between them.
float side_link_width(float panel_width, float item_spacing);

// A release with downloads is known and the channel either blocks the build or has notices.
bool build_notice_applies(const AppRow& row);

// The app's product page in the language of `code`: the catalog product's page, falling back to
// its page in the other language and then to the maker's site ("{site}[ar/]products/{id}/", with
// the launcher's own id for an app the profile does not know). None when what is left is no
// absolute http or https address, so that no link is shown for it (the caller logs it).
std::optional<std::string> localized_product_page(const model::BrandProfile& profile, std::string_view app_id,
                                                  std::string_view code);

}  // namespace tolvane::ui
