/*
 * Draws a clickable icon for each button the model returns and opens the account's page on a
 * click. A button first reserves its square, and the response to that drives the rest: where the
 * icon goes, its tint, the cursor, the hover text, the widget record and the click.
 */
#include "ui/widgets/social_links.h"

#include <cmath>
#include <span>
#include <string>

#include "model/brand_profile.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/social_icons.h"
#include "ui/widgets/social_links_model.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {

void social_links(Ui& ui, const model::BrandProfile& profile, float size) {
  const std::vector<SocialLinkButton> buttons = social_link_buttons(profile.social_accounts, ui.prefers_rtl());
  const Palette& palette = palette_for(current_theme_is_dark(ui.gui()));
  const float side = social_button_size(size);
  // SVG icons are drawn at the pixel size they are shown at.
  const int pixels = static_cast<int>(std::lround(size * ui.gui().pixels_per_point()));
  for (const SocialLinkButton& button : buttons) {
    const Response response = ui.allocate(button.name, {side, side}, Sense::Click);
    const std::string_view svg = social_icon_svg(button.icon_source);
    const CachedImage& image = ui.gui().images().get(
        button.icon_source, std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()), pixels, pixels);
    // The negative expand shrinks the square by the inset on each side, so the icon is smaller
    // than the area that reacts to the pointer.
    ui.image(image, response.rect.expand(-kSocialIconInset), social_icon_tint(palette, response.hovered));
    ui.pointing_hand(response);
    // The name is filled in after translation, so a language can put {name} where its grammar
    // needs it.
    const std::string hover = fill_placeholders(tr("Kesmark on {name}"), {{"name", button.name}});
    ui.hover_text(response, hover);
    WidgetRecord record;
    record.id = button.name;
    record.label = button.name;
    record.role = WidgetRole::Link;
    ui.record(response, std::move(record));
    if (response.clicked) ui.gui().open_url(button.url);
  }
}

}  // namespace tolvane::ui
