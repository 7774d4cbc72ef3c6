#pragma once
// The row of the maker's social-media icons: which of the profile's accounts get a button, in
// which order, with which embedded icon, and how the icons are tinted. Pure.

#include <string>
#include <string_view>
#include <vector>

#include "model/brand_profile.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {

// The embedded icon of a service, by the account's network name compared byte for byte; empty
// for a service without one.
std::string_view social_icon_source(std::string_view network);

struct SocialLinkButton {
  std::string name;
  std::string url;
  std::string_view icon_source;
  friend bool operator==(const SocialLinkButton&, const SocialLinkButton&) = default;
};

// The accounts with an icon, in the profile's order, or reversed for a right-to-left layout so
// that the mirrored row still reads in the profile's order from left to right.
std::vector<SocialLinkButton> social_link_buttons(const std::vector<model::SocialAccount>& accounts, bool rtl);

// The icon's tint: black (light theme) or white (dark) while hovered, else the faint text colour.
Colour social_icon_tint(const Palette& palette, bool hovered);

// The square a button takes for an icon of `size`, and the icon's inset within it.
inline constexpr float kSocialIconInset = 4.0f;
inline float social_button_size(float icon_size) { return icon_size + 2 * kSocialIconInset; }

}  // namespace tolvane::ui
