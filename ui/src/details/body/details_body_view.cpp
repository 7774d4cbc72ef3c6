/*
 * Draws the body of the details view: pictures, description, features and the latest release, from
 * top to bottom. details_body sets the order and the spacing, and the helpers draw one section
 * each. The arrows, the thumbnails and the large picture meet in app.picture_index, which is read
 * through lead_picture so that an index past the end is harmless. Products from a catalog override
 * get translated texts in the interface's direction, where others get numbered captions and framed
 * facts. Clicks change the state while drawing, so what was painted earlier in the frame catches
 * up in the next one.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "bidi/bidi.h"
#include "ui/app/app_texts.h"
#include "ui/details/details_body.h"
#include "ui/details/details_body_model.h"
#include "ui/details/details_drawer_model.h"
#include "ui/details/details_rows.h"
#include "ui/details/picture_cache.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/font_families.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/carousel.h"
#include "ui/widgets/carousel_model.h"
#include "ui/widgets/release_notes.h"
#include "ui/widgets/text.h"
#include "ui/widgets/text_rows.h"

namespace tolvane::ui {

namespace {

bool rtl_language() { return arabic_by_code(current_language().code); }
// A text from the catalog that has no translation keeps the direction of its own first letter,
// so that an English sentence's full stop ends it; it still sits on the interface's side.
bool own_direction(std::string_view text) { return bidi::first_strong_rtl(text, rtl_language()); }

StyledText styled(std::string_view text, float size, std::string_view family, Colour colour) {
  return StyledText{std::string(text), TextFormat{bidi::FontId{size, std::string(family)}, 0.0f}, colour};
}

// The picture fitted into `box` with its aspect ratio kept, centred.
Rect fitted(const CachedImage& image, const Rect& box) {
  // An image without a size would make the scale divide by zero.
  if (image.width <= 0 || image.height <= 0) return box;
  // The smaller ratio wins, so neither side sticks out: 1600 by 900 in a box of 400 by 400 gives
  // 0.25, thus 400 by 225.
  const float scale =
      std::min(box.width() / static_cast<float>(image.width), box.height() / static_cast<float>(image.height));
  return Rect::from_centre_size(box.centre(), {image.width * scale, image.height * scale});
}

// The picture decoded to fit `box` at the display's pixels.
const CachedImage& cached(Ui& ui, const PictureSource& source, const Rect& box) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(source.bytes->data());
  const float pixels_per_point = ui.gui().pixels_per_point();
  // Sizes are asked for in whole display pixels and rounded up, so the decoded picture is not
  // short of the box: 300.5 points at 1.5 pixels per point give 450.75, thus 451.
  return ui.gui().images().get(source.address, std::span<const std::uint8_t>(data, source.bytes->size()),
                               static_cast<int>(std::ceil(box.width() * pixels_per_point)),
                               static_cast<int>(std::ceil(box.height() * pixels_per_point)));
}

Colour ink_colour(const model::ProfileApp& product, const Palette& palette) {
  // The product's light shade is for the dark theme and its dark shade for the light one, so that
  // the text stands out from the background.
  const model::Rgb& rgb = palette.dark ? product.light : product.dark;
  return premultiply(rgb.r, rgb.g, rgb.b, 255);
}

// Needs at least one picture; details_body tests this before the call. The steps run in a fixed
// order: picture, arrows, the click area over the picture, then caption and thumbnails.
void picture_block(Ui& ui, LauncherApp& app, const model::ProfileDetails& details, const Palette& palette,
                   const model::ProfileApp& product, float width) {
  const std::size_t count = details.pictures.size();
  // The index belongs to the application and not to the product, so it may lie past the end of
  // this list and is clamped.
  const model::ProfilePicture& lead = details.pictures[lead_picture(app.picture_index, count)];
  const Vec2 size{width, width * kPictureAspect};
  // The area is reserved with hover alone; its click is registered further down, after the arrows.
  const Rect picture_rect = ui.allocate("lead-area", size, Sense::Hover).rect;
  const auto source = screenshot_image(app, details.id, lead.name);
  const CachedImage* image = source ? &cached(ui, *source, picture_rect) : nullptr;
  // A picture can be at hand and still not be ready, while it is decoding or after decoding
  // failed; both cases fall to the placeholder.
  if (image != nullptr && image->ready()) {
    ui.image(*image, fitted(*image, picture_rect));
  } else {
    // Still being decoded, refused, or not fetched yet.
    picture_placeholder(ui, picture_rect, "lead-placeholder",
                        image != nullptr && !image->ok() ? image->error : screenshot_error(app, details.id, lead.name),
                        palette, false);
  }
  ui.stroke_rect(picture_rect, {1.0f, palette.hairline});
  if (count >= 2) {
    const float top = picture_rect.centre().y - kCarouselArrowSize / 2;
    const Vec2 arrow{kCarouselArrowSize, kCarouselArrowSize};
    if (carousel_arrow(ui, Rect::from_min_size({picture_rect.left + 10, top}, arrow), "shot-prev", true,
                       tr("Previous picture (←)"), palette)) {
      // The large picture is already painted with the old index, so it changes in the next frame,
      // while the caption and thumbnails below use the new one at once.
      app.picture_index = previous_picture(app.picture_index, count);
    }
    if (carousel_arrow(ui, Rect::from_min_size({picture_rect.right - 10 - kCarouselArrowSize, top}, arrow), "shot-next",
                       false, tr("Next picture (→)"), palette)) {
      app.picture_index = next_picture(app.picture_index, count);
    }
  }
  // The picture takes the pointer after the arrows over it, so that they keep their clicks.
  if (source) {
    // Without picture bytes this area is not registered, so a placeholder cannot be enlarged.
    const Response response = ui.interact("lead-picture", picture_rect, Sense::Click);
    ui.pointing_hand(response);
    ui.hover_text(response, tr("Click to enlarge"), rtl_language());
    WidgetRecord record;
    record.id = "lead-picture";
    record.label = tr("Enlarge picture");
    record.role = WidgetRole::Button;
    ui.record(response, std::move(record));
    if (response.clicked) app.lightbox_open = true;
  }
  // A single picture needs no counter and no thumbnail row.
  if (count == 1) {
    mono_label(ui, lead.caption, palette.text_faint);
    return;
  }
  // The caption names the picture the arrows just chose, so it is read after them.
  const std::size_t shown = lead_picture(app.picture_index, count);
  mono_label(ui, picture_caption_line(details.pictures[shown].caption, shown, count), palette.text_faint);
  const float tile = thumbnail_width(width, count);
  ui.row(
      rtl_language(),
      [&](Ui& row) {
        // The row and the width of a tile both use kThumbnailGap; with another gap in one of them
        // the tiles would no longer fit the width.
        details_thumbnails(row, kThumbnailGap, details, app, tile, palette, accent_colour(product.accent));
      },
      tile * kPictureAspect, kThumbnailGap);
}

void description(Ui& ui, const model::BrandProfile& profile, const model::ProfileDetails& details) {
  const bool catalog = profile.catalog_override;
  const bool rtl = rtl_language();
  for (const std::string_view paragraph : description_paragraphs(details.description)) {
    if (catalog) {
      // The translation is looked up paragraph by paragraph, so it depends on how
      // description_paragraphs splits and trims the text.
      const std::string text = localized_product_text(profile, details.id, paragraph);
      bidi_label(ui, text, own_direction(text), ui.style().font(TextStyle::Body), BidiTone::Normal,
                 rtl ? BidiAlign::Right : BidiAlign::Left);
    } else {
      // Other products' descriptions are shown untranslated, hence left to right and on the left
      // in any interface language.
      bidi_label(ui, paragraph, false, {14.5f, std::string(kProportionalFamily)}, BidiTone::Strong, BidiAlign::Left);
    }
  }
}

void release_section(Ui& ui, LauncherApp& app, const model::ProfileDetails& details, const Palette& palette,
                     std::string_view number, const AppRow& row) {
  const bool rtl = rtl_language();
  const bidi::FontId body = ui.style().font(TextStyle::Body);
  const BidiAlign align = rtl ? BidiAlign::Right : BidiAlign::Left;
  // The catalog form has a plain heading and one line of facts; the section number is not used in
  // it.
  if (row.profile->catalog_override) {
    bidi_label(ui, tr("Latest release"), rtl, body, BidiTone::Normal, align);
    bidi_row(ui, app_meta_line(row));
    // Without a known release, the heading and the line of facts stand alone.
    if (const model::Release* release = known_release(row)) {
      ui.add_space({0, 8});
      const std::string notes = localized_release_notes(release->notes);
      bidi_label(ui, notes, own_direction(notes), body, BidiTone::Normal, align);
    }
    return;
  }
  section_caption(ui, number, tr("Latest release"));
  ui.add_space({0, 4});
  const model::Release* release = known_release(row);
  if (release == nullptr) {
    styled_label(ui, styled(tr("No release published yet"), ui.style().font(TextStyle::Body).size,
                            ui.style().font(TextStyle::Body).family, palette.text_muted));
    return;
  }
  const std::vector<ReleaseFact> facts = release_facts(row, details, app.platform_os, app.platform_arch);
  const float gap = ui.style().spacing.item_spacing.x;
  // Facts go two to a row: three facts give one row of two and a last row with one, which keeps
  // its half width.
  for (std::size_t i = 0; i < facts.size(); i += 2) {
    // The gap is taken off before halving: 400 wide with a gap of 8 gives two columns of 196.
    const float column_width = (ui.available_width() - gap) / 2;
    ui.row(
        rtl,
        [&](Ui& line) {
          // The upper bound stops at the end of the list when the number of facts is odd.
          for (std::size_t k = i; k < std::min(i + 2, facts.size()); ++k) {
            line.column(
                rtl,
                [&](Ui& cell) {
                  const Rect framed = cell.frame({12.0f, 12.0f}, kTransparentColour, [&](Ui& inner) {
                    details_meta_cell(inner, tr(facts[k].caption), palette, facts[k].value);
                  });
                  // The outline is drawn after the content, because the frame's size is known only
                  // then.
                  cell.stroke_rect(framed, {1.0f, palette.hairline});
                },
                column_width);
          }
        },
        1.0f, gap);
  }
  ui.add_space({0, 8});
  render_release_notes(ui, release->notes);
}

}  // namespace

void details_body(Ui& ui, LauncherApp& app, const model::ProfileDetails& details, const Palette& palette,
                  const AppRow& row) {
  // Measured before the column opens, then used for both the column and the pictures, so that the
  // two agree.
  const float width = ui.available_width();
  ui.column(
      rtl_language(),
      [&](Ui& body) {
        // picture_block works out positions by the picture count and must not be called with none.
        if (!details.pictures.empty()) picture_block(body, app, details, palette, *row.app, width);
        body.add_space({0, 8});
        description(body, *row.profile, details);
        body.add_space({0, 14});
        // An app without features has no section for them: a caption over nothing reads as missing.
        if (!details.features.empty()) {
          section_caption(body, "01", tr("Features"));
          body.add_space({0, 4});
          for (std::size_t j = 0; j < details.features.size(); ++j) {
            // The cards hold the same kinds of widgets, so the position in the scope's name keeps
            // their ids apart.
            body.id_scope("feature-" + std::to_string(j), [&](Ui& scoped) {
              const Rect framed = scoped.frame({14.0f, 12.0f}, kTransparentColour, [&](Ui& card) {
                details_feature_card(card, j, palette, *row.app, details.features[j]);
              });
              scoped.stroke_rect(framed, {1.0f, palette.hairline});
            });
          }
          body.add_space({0, 14});
        }
        // The sections are numbered as they are shown.
        release_section(body, app, details, palette, details.features.empty() ? "01" : "02", row);
      },
      width);
}

// Draws one clickable tile per picture into the row the caller has opened. The tile width comes
// from the caller and the height follows from kPictureAspect, the same ratio as the large picture.
void details_thumbnails(Ui& ui, float gap, const model::ProfileDetails& details, LauncherApp& app, float tile_width,
                        const Palette& palette, Colour accent) {
  (void)gap;  // the enclosing row is laid out with it
  const std::size_t count = details.pictures.size();
  // Fixed before the loop, so a click moves the accent outline in the next frame and two tiles are
  // not marked at once.
  const std::size_t current = lead_picture(app.picture_index, count);
  const Vec2 size{tile_width, tile_width * kPictureAspect};
  for (std::size_t m = 0; m < count; ++m) {
    const model::ProfilePicture& picture = details.pictures[m];
    const std::string id = "thumbnail-" + std::to_string(m);
    // Known by the picture it shows, whatever its place in the row.
    const Response response =
        ui.keyed("thumbnail-" + picture.name, [&](Ui& k) { return k.allocate(id, size, Sense::Click); });
    const auto source = screenshot_image(app, details.id, picture.name);
    const CachedImage* image = source ? &cached(ui, *source, response.rect) : nullptr;
    if (image != nullptr && image->ready()) {
      ui.image(*image, fitted(*image, response.rect));
    } else {
      // A picture not yet ready still takes up its tile, so the row does not shift when it
      // arrives.
      ui.fill_rect(response.rect, palette.sunken);
    }
    if (m == current) {
      ui.stroke_rect(response.rect, {2.0f, accent});
    } else {
      // The tiles not chosen lie under a veil of the background colour, weaker under the pointer:
      // 0.25 instead of 0.55.
      ui.fill_rect(response.rect, scale_colour(palette.background, response.hovered ? 0.25f : 0.55f));
      ui.stroke_rect(response.rect, {1.0f, palette.hairline});
    }
    ui.pointing_hand(response);
    ui.hover_text(response, picture.caption, rtl_language());
    WidgetRecord record;
    record.id = id;
    record.text = picture.caption;
    record.role = WidgetRole::Button;
    record.selected = m == current;
    ui.record(response, std::move(record));
    // The position is stored, not the name; picture_block reads it through lead_picture.
    if (response.clicked) app.picture_index = m;
  }
}

// A numbered heading with the feature's text below it. The text keeps the direction of its own
// first letter but is aligned to the interface's side.
void details_feature_card(Ui& ui, std::size_t index, const Palette& palette, const model::ProfileApp& product,
                          const model::ProfileFeature& feature) {
  ui.column(
      rtl_language(),
      [&](Ui& card) {
        card.row(rtl_language(), [&](Ui& heading) {
          char number[24];
          // Numbers start at one and are padded to two digits: index 0 gives "01", index 9 gives
          // "10". The buffer holds the longest 64-bit number, 20 digits and the closing zero.
          std::snprintf(number, sizeof number, "%02zu", index + 1);
          mono_label(heading, number, ink_colour(product, palette));
          styled_label(heading, styled(feature.title, 15.0f, "semibold", palette.contrast));
        });
        bidi_label(card, feature.text, own_direction(feature.text), {13.5f, std::string(kProportionalFamily)},
                   BidiTone::Weak, rtl_language() ? BidiAlign::Right : BidiAlign::Left);
      },
      ui.available_width(), 3.0f);
}

// Stacks a faint caption over its value. The caption must come in already translated, as neither
// text is looked up here.
void details_meta_cell(Ui& ui, std::string_view caption, const Palette& palette, std::string_view value) {
  ui.column(
      rtl_language(),
      [&](Ui& cell) {
        mono_label(cell, caption, palette.text_faint);
        styled_label(cell, styled(value, 14.0f, kProportionalFamily, palette.contrast));
      },
      ui.available_width(), 2.0f);
}

}  // namespace tolvane::ui
