/*
 * Finds the embedded SVG text for an icon source. Sources are matched through social_icon_source,
 * so their spelling lives in one table, and a source that matches no network gives an empty view.
 */
#include "ui/widgets/social_icons.h"

#include "ui/widgets/social_links_model.h"

namespace tolvane::ui {

namespace icons {
extern const std::string_view social_x;
extern const std::string_view social_instagram;
extern const std::string_view social_youtube;
extern const std::string_view social_linkedin;
extern const std::string_view social_tiktok;
}  // namespace icons

std::string_view social_icon_svg(std::string_view source) {
  // A network missing from that table also has an empty source, which an empty argument would
  // otherwise match.
  if (source.empty()) return {};
  if (source == social_icon_source("X")) return icons::social_x;
  if (source == social_icon_source("Instagram")) return icons::social_instagram;
  if (source == social_icon_source("YouTube")) return icons::social_youtube;
  if (source == social_icon_source("LinkedIn")) return icons::social_linkedin;
  if (source == social_icon_source("TikTok")) return icons::social_tiktok;
  return {};
}

}  // namespace tolvane::ui
