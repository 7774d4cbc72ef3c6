/*
 * Turns a profile's social accounts into the buttons to draw and picks the tint of their icons. An
 * account's network name goes through social_icon_source: a hit supplies the icon source, and a
 * miss drops the account.
 */
#include "ui/widgets/social_links_model.h"

#include <array>
#include <utility>

namespace tolvane::ui {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kIcons{{
    {"X", "bytes://../../../assets/social/x.svg"},
    {"Instagram", "bytes://../../../assets/social/instagram.svg"},
    {"YouTube", "bytes://../../../assets/social/youtube.svg"},
    {"LinkedIn", "bytes://../../../assets/social/linkedin.svg"},
    {"TikTok", "bytes://../../../assets/social/tiktok.svg"},
}};

}  // namespace

// The match is exact, so "x" finds nothing where "X" does. The returned view points into a string
// literal and stays valid for the whole run.
std::string_view social_icon_source(std::string_view network) {
  for (const auto& [name, source] : kIcons) {
    if (name == network) return source;
  }
  return {};
}

std::vector<SocialLinkButton> social_link_buttons(const std::vector<model::SocialAccount>& accounts, bool rtl) {
  std::vector<SocialLinkButton> buttons;
  const auto add = [&](const model::SocialAccount& account) {
    const std::string_view source = social_icon_source(account.network);
    if (!source.empty()) buttons.push_back({account.network, account.url, source});
  };
  // Right-to-left reverses the list itself: accounts A, B, C come out as C, B, A.
  if (rtl) {
    for (auto it = accounts.rbegin(); it != accounts.rend(); ++it) add(*it);
  } else {
    for (const model::SocialAccount& account : accounts) add(account);
  }
  return buttons;
}

Colour social_icon_tint(const Palette& palette, bool hovered) {
  if (!hovered) return palette.text_faint;
  return palette.dark ? opaque(0xffffff) : opaque(0x000000);
}

}  // namespace tolvane::ui
