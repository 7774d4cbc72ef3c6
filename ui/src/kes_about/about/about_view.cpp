// The about dialog: the about page (emblem canvas, name, stage, tagline, site, trademark), the
// licences page, the settings pages' about entry and the community links.

#include <cmath>
#include <optional>
#include <string>

#include "model/brand_profile.h"
#include "model/deployment_addresses.h"
#include "ui/details/details_drawer_model.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/kes_about/about.h"
#include "ui/kes_about/about_model.h"
#include "ui/kes_about/licence_notices.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/button_model.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/scoped_buttons.h"
#include "ui/widgets/social_links.h"

namespace tolvane::ui {

namespace {

constexpr std::string_view kVersion = "0.4.1";

bidi::FontId proportional(float size) { return {size, "proportional"}; }

BidiAlign start_align(bool rtl) { return rtl ? BidiAlign::Right : BidiAlign::Left; }

// The host name of the maker's site, the site button's label.
std::string_view site_host() {
  // Keeps what lies between "://" and the next slash; without a slash the rest of the address is
  // kept.
  std::string_view url = model::kMakerSiteUrl;
  if (const auto scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  return url.substr(0, url.find('/'));
}

// The row under either page: the button to the other page, then "Close".
void page_buttons(Ui& ui, bool rtl, std::string_view other_page, bool licences, AboutState& state,
                  bool& close_requested) {
  // Here licences names the page the first button leads to, not the one on show: the about page
  // passes true, the licences page false.
  ui.row(rtl, [&](Ui& row) {
    if (row.keyed(licences ? "licences" : "about-page",
                  [&](Ui& k) {
                    return bidi_button(k, other_page, rtl, BidiButtonStyle::Standard, 0.0f, kCompactButtonHeight);
                  })
            .clicked) {
      // The page being drawn is finished first; about_dialog stores the state afterwards, so the
      // other page appears on the next pass.
      state.licences = licences;
    }
    if (row.keyed("close",
                  [&](Ui& k) {
                    return bidi_button(k, tr("Close"), rtl, BidiButtonStyle::Standard, 0.0f, kCompactButtonHeight);
                  })
            .clicked) {
      // Only ever set here, not cleared, so a request already made by the caller is kept.
      close_requested = true;
    }
  });
}

void emblem_canvas(Ui& ui, const LauncherApp& app, const AboutState& state) {
  const Response canvas = ui.allocate("about-emblem", {ui.available_width(), kEmblemHeight}, Sense::Hover);
  // Either the launcher's own setting or the system's is enough to stop the motion.
  const bool reduced = app.settings.kesmark.reduce_motion || app.system_motion_reduced;
  // Time counts from the moment open_about recorded, so reopening the dialog plays the animation
  // from the start.
  const EmblemClock clock = emblem_clock(ui.gui().now() - state.opened_at, reduced);
  const EmblemFades fades = emblem_fades(ui.dark());
  const Rect& r = canvas.rect;
  const Colour star = scale_colour(scale_colour(ui.visuals().weak_text(), fades.stars), clock.fade);
  // Clipping is needed because stars straddle the edges and the sweep starts 180 pixels left of
  // the canvas.
  ui.clip_scope(r, [&](Ui& paint) {
    for (const Vec2& centre : star_centres(r, clock.turn)) {
      // A star reaches 48 pixels from its centre, so one further outside than that cannot show.
      if (!r.expand(48.0f).contains(centre)) continue;
      // Drawn as a closed line because star_points does not repeat its first point.
      paint.polyline(star_points(centre, clock.turn), true, {0.7f, star});
    }
    const Vec2 c = r.centre();
    for (std::size_t i = 0; i < kEmblemPieces.size(); ++i) {
      const std::vector<Vec2> outline = piece_outline(i, c);
      // The fill is painted before the outline so that it does not cover the line.
      if (clock.fill[i] > 0.0f)
        paint.fill_convex(outline, scale_colour(kEmblemPieces[i].colour, clock.fill[i] * fades.fill));
      if (clock.outline[i] > 0.0f) {
        // Left open: the walked line may be only partly drawn, and a finished one already ends on
        // its first point.
        paint.polyline(outline_walk(outline, clock.outline[i]), false,
                       {1.5f, scale_colour(kEmblemPieces[i].colour, fades.outline)});
      }
    }
    const float baseline = r.bottom - 1.0f;
    paint.line({r.left, baseline}, {r.right, baseline}, {0.7f, star});
    for (const SweepSegment& segment : sweep_segments(r, clock.sweep, clock.fade, fades.sweep)) {
      // The length of 3 equals the step between segments in sweep_segments, so they join into one
      // streak.
      paint.line({segment.x, baseline}, {segment.x + 3.0f, baseline}, {1.2f, scale_colour(kSweepColour, segment.fade)});
    }
  });
  // Asking for the next frame keeps the animation running; with reduced motion the picture is
  // still and needs no further frames.
  if (!reduced) ui.gui().request_repaint(RepaintDelay::Frame);
}

void about_page(Ui& ui, LauncherApp& app, AboutState& state, bool& close_requested, bool rtl) {
  const BidiAlign align = start_align(rtl);
  emblem_canvas(ui, app, state);
  ui.add_space({0.0f, 16.0f});
  bidi_label(ui, "Tolvane", rtl, proportional(30.0f), BidiTone::Strong, align);
  ui.row(rtl, [&](Ui& row) {
    // Held in a local string because the loop below works on views, which need the text to stay
    // alive. The stage and the dots are separate labels where the row may have to run the other
    // way, while version and current stage stay together in one label.
    const std::string version_stage = std::string(kVersion) + " \u00b7 " + std::string(tr("Alpha"));
    for (const std::string_view text : {std::string_view(version_stage), std::string_view("\u00b7"), tr("Beta")}) {
      bidi_label(row, text, rtl, proportional(14.0f), BidiTone::Weak, BidiAlign::Left);
    }
  });
  ui.add_space({0.0f, 12.0f});
  bidi_label(ui, tr("Download, install and update every Kesmark Desktop app"), rtl, proportional(16.0f),
             BidiTone::Normal, align);
  ui.add_space({0.0f, 8.0f});
  // The launcher's own page on the site, in the interface language.
  const std::optional<std::string> page =
      localized_product_page(*app.profile, app.profile->launcher.id, current_language().code);
  ui.row(rtl, [&](Ui& row) {
    // The host name is laid out left to right even in Arabic.
    const Response button = bidi_button(row, site_host(), false, BidiButtonStyle::Standard, 0.0f, kCompactButtonHeight);
    // Without a product page the button is still drawn, but it has no hover text and a click does
    // nothing.
    if (!page) return;
    row.hover_text(button, *page);
    if (button.clicked) row.gui().open_url(*page);
  });
  ui.add_space({0.0f, 20.0f});
  // The profile's notice in the interface language where a catalog translates it; the English
  // notice reads left to right in every language, and only its alignment follows the language.
  const std::string_view trademark = tr(app.profile->trademark);
  // tr returns its source when nothing is found, so a differing text means a translation exists. A
  // translation identical to the English counts as untranslated, which gives the same layout.
  const bool translated = trademark != app.profile->trademark;
  bidi_label(ui, trademark, rtl && translated, proportional(12.0f), BidiTone::Weak, align);
  ui.add_space({0.0f, 16.0f});
  page_buttons(ui, rtl, tr("Open-source licences"), true, state, close_requested);
}

// Paragraphs already measured at one width: the licences are long, so only the paragraphs in sight
// are laid out again each frame.
struct LicenceLineHeights {
  // The heights hold for this width only, since another width wraps the paragraphs differently.
  float width = 0.0f;
  std::vector<float> heights;
};

// Draws paragraphs that are in sight or not yet measured, and replaces the others with blank space
// of their known height, so the scroll length stays the same. The first pass at a new width
// therefore lays out the whole text.
void licence_text(Ui& ui, const std::vector<std::string>& paragraphs, LicenceLineHeights& measured,
                  std::size_t& paragraph_index) {
  const bidi::FontId body = ui.style().font(TextStyle::Body);
  for (const std::string& paragraph : paragraphs) {
    // The counter runs on across the notices, giving each paragraph its own slot in the shared
    // height list. It must advance for skipped paragraphs too, or later ones would read the wrong
    // height.
    const std::size_t index = paragraph_index++;
    if (index < measured.heights.size()) {
      const Rect would = Rect::from_min_size(ui.cursor(), {ui.available_width(), measured.heights[index]});
      if (!ui.is_visible(would)) {
        ui.add_space({0.0f, measured.heights[index]});
        continue;
      }
    }
    const Response drawn = bidi_label(ui, paragraph, false, body, BidiTone::Normal, BidiAlign::Left);
    if (index >= measured.heights.size()) measured.heights.resize(index + 1, 0.0f);
    // Written again whenever the paragraph is drawn, so a changed height is picked up once it is
    // in sight.
    measured.heights[index] = drawn.rect.height();
  }
}

void licences_page(Ui& ui, LauncherApp& app, AboutState& state, bool& close_requested, bool rtl, float content_height) {
  (void)app;
  const BidiAlign align = start_align(rtl);
  bidi_label(ui, tr("Open-source licences"), rtl, proportional(24.0f), BidiTone::Strong, align);
  ui.add_space({0.0f, 10.0f});
  ui.scroll_area(
      "kesmark-about-licences", ScrollOptions::fitting(licences_scroll_height(content_height)), [&](Ui& area) {
        // Kept in the interface's memory between frames; a plain local would be measured anew each
        // time.
        LicenceLineHeights& measured =
            area.gui().memory().get_or_insert<LicenceLineHeights>("kesmark-about-licence-lines");
        // A new width discards the whole list, for example after the window is resized.
        if (measured.width != area.available_width()) measured = {area.available_width(), {}};
        // Restarts at 0 on each pass, so slots match only while the notices keep their order and
        // paragraph counts.
        std::size_t line_index = 0;
        notices_list(area, [&](Ui& list) {
          for (const LicenceNotice& notice : licence_notices()) {
            // Only the heading of the third-party notices is translated; other titles are shown as
            // they stand, and so are the licence texts.
            const std::string_view title = notice.title == kThirdPartyNoticesTitle ? tr(notice.title) : notice.title;
            bidi_label(list, title, rtl, list.style().font(TextStyle::Heading), BidiTone::Strong, align);
            licence_text(list, notice.paragraphs, measured, line_index);
            list.add_space({0.0f, 16.0f});
          }
        });
      });
  ui.add_space({0.0f, 12.0f});
  page_buttons(ui, rtl, tr("Back to About"), false, state, close_requested);
}

}  // namespace

void open_about(LauncherApp& app, const Gui& gui) {
  // A fresh state sets the animation's start time and returns to the about page, even if the
  // licences were open last time.
  app.memory.about = AboutState{gui.now(), false};
  app.dialog = dialog::About{};
}

namespace {

void about_entry_body(Ui& ui, LauncherApp& app) {
  const bool rtl = interface_is_arabic();
  ui.add_space({0.0f, 14.0f});
  bidi_label(ui, tr("About"), rtl, ui.style().font(TextStyle::Body), BidiTone::Strong, start_align(rtl));
  ui.row(rtl, [&](Ui& row) {
    if (row.keyed("about",
                  [&](Ui& k) {
                    return bidi_button(k, tr("About Tolvane"), rtl, BidiButtonStyle::Standard, 0.0f,
                                       kCompactButtonHeight);
                  })
            .clicked) {
      open_about(app, row.gui());
    }
  });
}

}  // namespace

void about_entry(Ui& ui, LauncherApp& app) {
  ui.column(interface_is_arabic(), [&](Ui& column) { about_entry_body(column, app); });
}

// Works on a copy of the stored state, lets the chosen page change it and writes it back at the
// end. Code called while drawing must change that copy, since a direct change to the stored state
// would be overwritten.
void about_dialog(Ui& ui, bool& close_requested, LauncherApp& app) {
  const bool rtl = interface_is_arabic();
  AboutState state = app.memory.about.value_or(AboutState{});
  // Sized by the window, not by the panel around it, which takes its size from this content.
  const Rect area = ui.gui().screen_rect();
  const float width = about_body_width(area.width());
  const float min_height = about_body_min_height(area.height());
  const float top = ui.cursor().y;
  ui.column(
      rtl,
      [&](Ui& body) {
        if (state.licences) {
          licences_page(body, app, state, close_requested, rtl, area.height());
        } else {
          about_page(body, app, state, close_requested, rtl);
        }
        // Pads a short page up to the minimum height. In a window 600 high the minimum is 520, so
        // a page using 400 gets 120 more; a taller page is left as it is.
        const float used = body.cursor().y - top;
        if (used < min_height) body.add_space({0.0f, min_height - used});
      },
      width);
  app.memory.about = state;
}

void community_links(Ui& ui, const model::BrandProfile& profile) {
  const auto link = [&](Ui& row, std::string_view label, ButtonKind kind, const std::string& url) {
    // The address is part of the key, so buttons stay distinct even with equal labels; two links
    // to the same address in this row would share a key.
    const Response button = row.keyed("link-" + url, [&](Ui& k) { return text_button(k, label, kind, 0.0f); });
    row.hover_text(button, url);
    if (button.clicked) row.gui().open_url(url);
  };
  ui.row(interface_is_arabic(), [&](Ui& row) {
    // The community and GitHub links appear only when the profile has them; the website link is
    // drawn in either case.
    if (profile.community_url) link(row, tr("Join the Discord"), ButtonKind::Filled, *profile.community_url);
    link(row, tr("Website"), ButtonKind::Outlined, profile.site_url);
    if (profile.github_url) link(row, tr("GitHub"), ButtonKind::Outlined, *profile.github_url);
    // The social icons keep the profile's order left to right in every language.
    if (profile.social_accounts.empty()) return;
    // The icons get a column of exactly the width social_row_width computes for this many
    // accounts, with the same icon size and spacing as the row inside; change these together or
    // the icons will no longer fit.
    row.column(
        false,
        [&](Ui& region) {
          region.row(
              false, [&](Ui& icons) { social_links(icons, profile, kCommunityIconSize); }, kSocialRowHeight,
              kSocialRowSpacing);
        },
        social_row_width(profile.social_accounts.size()));
  });
}

}  // namespace tolvane::ui
