/*
 * Draws the details drawer of one app: a tinted title block that stays put, and below it a scroll
 * area holding the panel and the body. details_drawer works out the app's state and tint and
 * passes them down through details_panel to the header, the caller's slots and the links. An
 * address that fails the web address check gets no button and is logged instead. Closing works by
 * clearing app.details_app. The direction is taken from the current language at each level,
 * because nested rows and columns are told their own.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <span>
#include <string>

#include "base/trim.h"
#include "model/profile_lookup.h"
#include "platform/log.h"
#include "ui/app/app_texts.h"
#include "ui/app/wordmark.h"
#include "ui/details/details_body.h"
#include "ui/details/details_drawer.h"
#include "ui/details/details_drawer_model.h"
#include "ui/details/details_rows.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/log_targets.h"
#include "ui/text/font_families.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/text.h"
#include "ui/widgets/version_line_model.h"

namespace tolvane::ui {

namespace {

bool rtl_language() { return arabic_by_code(current_language().code); }

// Says once per run and address that a link was left out for not being a web address.
void log_refused_link(Ui& ui, std::string_view what, std::string_view url) {
  // The set lives in the gui's memory because drawing repeats, and a local one would log the same
  // address on each pass. std::less<> lets the lookup take a string_view without building a
  // string.
  auto& logged = ui.gui().memory().get_or_insert<std::set<std::string, std::less<>>>("details-refused-links");
  if (logged.contains(url)) return;
  logged.emplace(url);
  // The logged text is cut to 200 bytes, but the set holds the whole address, so two long
  // addresses with the same beginning still get a line each.
  platform::log(platform::LogLevel::Warn, log_targets::kApp,
                std::string(what) + " is no web address and is not shown: " + std::string(url.substr(0, 200)));
}

StyledText styled(std::string_view text, float size, std::string_view family, Colour colour) {
  return StyledText{std::string(text), TextFormat{bidi::FontId{size, std::string(family)}, 0.0f}, colour};
}

Colour rgb_colour(const model::Rgb& rgb) { return premultiply(rgb.r, rgb.g, rgb.b, 255); }

void wordmark(Ui& ui, const model::ProfileApp& product) {
  const Wordmark mark = product_wordmark_layout(product, 32.0f, ui.dark());
  // The wordmark reads left to right in every language; in Arabic it sits at the right edge.
  const bool rtl = rtl_language();
  // A right-to-left row puts its first item at the right edge. Adding the second section first
  // therefore leaves the first one to its left, and the name still reads in order.
  const WordmarkSection* first = rtl ? &mark.second : &mark.first;
  const WordmarkSection* second = rtl ? &mark.first : &mark.second;
  ui.row(
      rtl,
      [&](Ui& row) {
        for (const WordmarkSection* section : {first, second}) {
          if (section->text.empty()) continue;
          StyledText text = display_text_format(section->text, 32.0f, rgb_colour(section->colour));
          text.format.letter_spacing = mark.letter_spacing;
          styled_label(row, text);
        }
      },
      0.0f, 0.0f);
}

void details_title(Ui& ui, LauncherApp& app, const Palette& palette) {
  const bool rtl = rtl_language();
  ui.row(rtl, [&](Ui& row) {
    mono_label(row, tr("App details"), palette.text_faint);
    // The inner row runs against the outer one, which pushes Close to the far end from the title
    // text.
    row.row(!rtl, [&](Ui& end) {
      const Response close =
          end.keyed("close", [&](Ui& k) { return glyph_button(k, GlyphKind::Cross, tr("Close (Esc)")); });
      // This clears the selection and nothing more: the panel and body are still drawn in this
      // pass from the row and details passed in.
      if (close.clicked) app.details_app.reset();
    });
  });
}

void details_header(Ui& ui, const model::ProfileApp& product, const model::ProfileDetails& details,
                    const Palette& palette, const AppRow& row, AppState state) {
  ui.column(
      rtl_language(),
      [&](Ui& column) {
        wordmark(column, product);
        // Laid out right to left in Arabic, as on the card and in the body.
        const bool rtl = rtl_language();
        bidi_label_coloured(column, localized_product_text(*row.profile, details.id, details.category), rtl,
                            bidi::FontId{15.0f, std::string(kProportionalFamily)}, palette.text_strong,
                            rtl ? BidiAlign::Right : BidiAlign::Left);
        const std::string version = version_line(row, state);
        // A version line of nothing but white space would leave a blank line under the category.
        // The return ends the column, so anything that must show regardless has to be added above
        // it.
        if (trim_unicode_whitespace(version).empty()) return;
        if (row.profile->catalog_override) {
          bidi_row(column, version);
        } else {
          styled_label(column, styled(version, 12.5f, kProportionalFamily, palette.text_muted));
        }
      },
      0.0f, 5.0f);
}

void details_header_row(Ui& ui, const model::ProfileApp& product, const model::ProfileDetails& details,
                        const Palette& palette, const AppRow& row, AppState state) {
  ui.row(
      rtl_language(),
      [&](Ui& header) {
        // The first icon with the product's id is used and the loop stops there. Without a match
        // no space is reserved and the header text starts the row.
        for (const model::ProfileIcon& icon : row.profile->icons) {
          if (icon.id != product.id) continue;
          const auto* data = reinterpret_cast<const std::uint8_t*>(icon.bytes.data());
          // SVG icons are drawn at the pixel size they are shown at.
          const int pixels = static_cast<int>(std::lround(kDrawerIconSize * header.gui().pixels_per_point()));
          const CachedImage& image = header.gui().images().get(
              icon.uri, std::span<const std::uint8_t>(data, icon.bytes.size()), pixels, pixels);
          const Response response = header.allocate("details-icon", {kDrawerIconSize, kDrawerIconSize}, Sense::Hover);
          Rect box = response.rect;
          // An image without a size keeps the full square, which also avoids dividing by zero.
          // Otherwise the smaller scale wins, so an image twice as wide as it is tall fills the
          // width, takes half the height and sits centred.
          if (image.width > 0 && image.height > 0) {
            const float scale = std::min(kDrawerIconSize / image.width, kDrawerIconSize / image.height);
            box = Rect::from_centre_size(response.rect.centre(), {image.width * scale, image.height * scale});
          }
          header.image(image, box);
          // The icon is painted by hand into an allocated area, so its label and role have to be
          // recorded separately.
          WidgetRecord record;
          record.id = "details-icon";
          record.label = app_icon_label(product.name);
          record.role = WidgetRole::Image;
          header.record(response, std::move(record));
          break;
        }
        // The row's item spacing is taken off the wanted 8 points: a spacing of 6 leaves 2 to add.
        header.add_space({8.0f - header.style().spacing.item_spacing.x, 1.0f});
        details_header(header, product, details, palette, row, state);
      },
      kDrawerIconSize);
}

// Expects the width of one button, as side_link_width gives it for three. When a link is refused,
// the others keep that width and don't spread out.
void details_side_links(Ui& ui, const model::BrandProfile& profile, const model::ProfileApp& product, float width) {
  const std::pair<std::string_view, std::string> links[] = {
      {tr("Website"), model::product_page_url(profile, product.id)},
      {tr("GitHub"), model::repository_page_url(profile, product)},
      {tr("Releases"), model::releases_page_url(profile, product)},
  };
  ui.row(
      rtl_language(),
      [&](Ui& row) {
        for (const auto& [label, url] : links) {
          if (!model::is_web_address(url)) {
            log_refused_link(row, label, url);
            continue;
          }
          const std::string text = link_label(label);
          // Keyed by address, as the label changes with the language and would change the button's
          // identity too.
          const Response response =
              row.keyed("link-" + url, [&](Ui& k) { return text_button(k, text, ButtonKind::Outlined, width); });
          row.hover_text(response, url);
          if (response.clicked) row.gui().open_url(url);
        }
      },
      34.0f);
}

// Stacks the header, the build notice, the actions and the links, in that order. An empty slot is
// skipped, so a caller can leave out the notice or the actions.
void details_panel(Ui& ui, const AppRow& row, const model::ProfileDetails& details, const Palette& palette,
                   AppState& state, const DrawerSlots& slots) {
  const model::ProfileApp& product = *row.app;
  details_header_row(ui, product, details, palette, row, state);
  ui.add_space({0, 14});
  // This check also guarantees that channel_builds is set, which the dereference below relies on.
  if (build_notice_applies(row)) {
    if (slots.build_notice) slots.build_notice(ui, row);
    const bool rtl = rtl_language();
    bidi_label(ui, localized_texts(row.channel_builds->notices, current_language().code), rtl,
               ui.style().font(TextStyle::Body), BidiTone::Normal, rtl ? BidiAlign::Right : BidiAlign::Left);
  }
  // Measured before the row is opened, so the actions and the side links are both sized from the
  // panel's full width.
  const float width = ui.available_width();
  if (slots.card_actions) {
    ui.row(rtl_language(), [&](Ui& actions) { slots.card_actions(actions, row, state, width); });
  }
  // A product with a catalog override gets the single product page button; the others get the
  // three side links.
  if (row.profile->catalog_override) {
    product_page_link(ui, *row.profile, product.id);
  } else {
    details_side_links(ui, *row.profile, product, side_link_width(width, ui.style().spacing.item_spacing.x));
  }
}

}  // namespace

void details_drawer(Ui& ui, LauncherApp& app, const AppRow& row, const model::ProfileDetails& details,
                    const Palette& palette, const DrawerSlots& slots) {
  // Worked out again on each call, so the header and the actions start from the same state within
  // a pass.
  AppState state = app_state(row, app.platform_os, app.platform_arch, app.installs_supported);
  const Colour tint = panel_tint(row.app->accent, palette.dark);
  // The frames' margins above and below are small; the rest of the drawer's margin is space inside
  // them, so that the title and the panel under it read as one tinted block.
  constexpr float kEdge = 5.0f;
  ui.column(
      rtl_language(),
      [&](Ui& drawer) {
        // The title and Close stay in view: only what lies below them scrolls.
        const Rect title = drawer.frame({kDrawerMargin, kEdge}, tint, [&](Ui& inner) {
          // The frame's edge and this space add up to kDrawerMargin: a margin of 20 would be split
          // into 5 and 15.
          inner.add_space({0, kDrawerMargin - kEdge});
          details_title(inner, app, palette);
        });
        // Painted after the frame, whose final rectangle it needs, so the strip lies over the
        // tint.
        drawer.fill_rect({title.left, title.top, title.right, title.top + kAccentStripHeight},
                         accent_colour(row.app->accent));
        // Sized here: a column's items leave the area's own cursor where the column began.
        const float rest = std::max(0.0f, drawer.max_rect().bottom - title.bottom);
        drawer.scroll_area("details-scroll", ScrollOptions::fitting(rest), [&](Ui& scrolled) {
          scrolled.column(
              rtl_language(),
              [&](Ui& content) {
                const Rect panel = content.frame({kDrawerMargin, kEdge}, tint, [&](Ui& inner) {
                  inner.column(rtl_language(), [&](Ui& panel) {
                    details_panel(panel, row, details, palette, state, slots);
                    panel.add_space({0, kDrawerMargin - kEdge});
                  });
                });
                // The line is 1 point thick and centred half a point above the edge, so it lies
                // wholly inside the panel.
                content.line({panel.left, panel.bottom - 0.5f}, {panel.right, panel.bottom - 0.5f},
                             {1.0f, palette.hairline});
                content.frame({kDrawerMargin, kDrawerMargin}, kTransparentColour,
                              [&](Ui& body) { details_body(body, app, details, palette, row); });
              },
              0.0f, 8.0f);
        });
      },
      0.0f, 0.0f);
}

// Draws nothing when no usable address is found, so callers must not count on a button being
// there.
void product_page_link(Ui& ui, const model::BrandProfile& profile, std::string_view app_id) {
  const auto page = localized_product_page(profile, app_id, current_language().code);
  if (!page) {
    // There is no address to remember here, so a text with the app's id serves as the key and
    // gives one log line per app.
    log_refused_link(ui, "the product page of " + std::string(app_id), "product page of " + std::string(app_id));
    return;
  }
  // Cards side by side each show one: the name a screen reader hears says whose it is.
  const model::ProfileApp* product = model::find_profile_app(profile, app_id);
  // A product missing from the profile is named by its id, so the label is still specific.
  const std::string label = fill_placeholders(tr("Product page for {name}"),
                                              {{"name", product != nullptr ? product->name : std::string(app_id)}});
  const Response response = ui.keyed("product-page", [&](Ui& k) {
    return bidi_button(k, tr("Product page"), rtl_language(), BidiButtonStyle::Standard, 0.0f, 28.0f, label);
  });
  if (response.clicked) ui.gui().open_url(*page);
}

// Sets close to true on a click and otherwise leaves it alone. The caller has to initialise it and
// may let other inputs set the same flag.
void lightbox_close_button(Ui& ui, bool& close) {
  if (ui.keyed("close", [&](Ui& k) { return glyph_button(k, GlyphKind::Cross, tr("Close (Esc)")); }).clicked)
    close = true;
}

}  // namespace tolvane::ui
