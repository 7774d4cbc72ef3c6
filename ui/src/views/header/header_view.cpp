/*
 * Draws the window's top header, handles its clicks and lets it act as a title bar, and draws the
 * red warning panel for an unsigned channel. The frame mode is settled once per call and handed
 * down, deciding whether window controls, an inset or a drag area appear. A profile with a catalog
 * override gets a bare title; others get the logo and beside it a bar filled from the right edge,
 * with the tag and family name in what is left. Clicks change the app state directly or go out as
 * requests.
 */
#include "ui/views/header/header_view.h"

#include <cstdint>
#include <span>
#include <string>

#include "model/brand_profile.h"
#include "ui/app/refresh_requests.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/toolkit/image_cache.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/tags.h"
#include "ui/widgets/text.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {
namespace {

constexpr std::string_view kBuiltinLogoSource = "bytes://../../../assets/kesmark-icons/tolvane.svg";
constexpr std::string_view kBuiltinLogo =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512"><rect width="512" height="512" rx="112" fill="#F1F5F9"/><rect x="92" y="110" width="150" height="150" rx="38" fill="#4F46E5"/><rect x="92" y="288" width="150" height="150" rx="38" fill="#0D9488"/><rect x="270" y="288" width="150" height="150" rx="38" fill="#F59E0B"/><rect x="282" y="74" width="150" height="150" rx="38" fill="#EC2938" transform="rotate(18 357 149)"/></svg>)svg";
constexpr float kWindowControlWidth = 46.0f;
constexpr float kDragInset = 5.0f;
constexpr std::string_view kDragMemoryId = "kesmark-title-drag";

bool arabic() { return current_language().code == "ar"; }

void vertical_separator(Ui& ui, float height) {
  const Response r = ui.allocate("##separator", {1.0f, height}, Sense::Hover);
  const float x = r.rect.centre().x;
  ui.line({x, r.rect.top}, {x, r.rect.bottom}, {1.0f, palette_for(ui.dark()).hairline});
}

void compact_header(Ui& ui, WindowFrameMode mode) {
  ui.add_space({18.0f, 0.0f});
  const bidi::FontId title{18.0f, std::string(ui.style().font(TextStyle::Body).family)};
  bidi_label(ui, "Tolvane", false, title, BidiTone::Strong, BidiAlign::Left);
  // Direction true lays items out from the right, so the window controls end up at the far edge
  // while the title stays on the left.
  ui.row(
      true,
      [&](Ui& controls) {
        if (mode == WindowFrameMode::OwnControls) window_controls_row(controls, kHeaderHeight);
      },
      kHeaderHeight);
}

void launcher_tag(Ui& ui, const model::BrandProfile& profile) {
  const Palette& palette = palette_for(ui.dark());
  // Measured before drawing, so that a tag too wide for the bar is left out whole, together with
  // its separator, rather than cut off.
  const Galley tag = text_galley(ui.gui(), tr("Launcher"), 11.0f, "mono-bold", 1.65f, palette.on_inverse);
  if (launcher_tag_fits(ui.available_width(), tag.size().x)) {
    vertical_separator(ui, kHeaderHeight);
    ui.add_space({16.0f, 0.0f});
    pill_label(ui, tr("Launcher"), palette.inverse, palette.on_inverse);
  }
  const std::string name(tr(profile.family_name));
  const Galley family = text_galley(ui.gui(), name, 11.0f, "mono", 1.65f, palette.text_muted);
  // The width is asked for again, after the tag has taken its share. The two tests are
  // independent, so a bar too narrow for the tag can still show a shorter name.
  if (family_name_fits(ui.available_width(), family.size().x)) {
    ui.add_space({12.0f, 0.0f});
    mono_label(ui, name, palette.text_muted);
  }
}

void header_bar(Ui& ui, WindowFrameMode mode, LauncherApp& app, const model::BrandProfile& profile) {
  // The bar fills from the right, so what is added first sits furthest right: window controls,
  // then settings, then the update check. Moving a call here moves the button on screen.
  if (mode == WindowFrameMode::OwnControls) window_controls_row(ui, kHeaderHeight);
  // Known by what they do: their texts follow the language.
  if (ui.keyed("settings", [&](Ui& k) {
          return header_icon_button(k, "\u2699", tr("Settings"), kHeaderHeight, false);
        }).clicked) {
    app.dialog = dialog::Settings{};
  }
  if (ui.keyed("check-for-updates", [&](Ui& k) {
          return header_icon_button(k, "\u27F3", tr("Check for updates"), kHeaderHeight, app.refresh_running);
        }).clicked) {
    request_refresh(app);
  }
  ui.add_space({kHeaderGap, 0.0f});
  // A missing address and an empty one both leave the button out, so open_url gets a non-empty
  // string.
  if (profile.community_url && !profile.community_url->empty()) {
    if (ui.keyed("community", [&](Ui& k) {
            return header_text_button(k, tr("Discord"), tr("Join the Kesmark community"), kHeaderHeight, false);
          }).clicked) {
      ui.gui().open_url(*profile.community_url);
    }
  }
  ui.add_space({kHeaderGap, 0.0f});
  vertical_separator(ui, kHeaderHeight);
  ui.add_space({kHeaderGap, 0.0f});
  const struct {
    std::string_view text;
    std::string_view hover;
    ViewMode mode;
  } views[] = {{"Table", "Show apps as a table", ViewMode::Table}, {"Grid", "Show apps as cards", ViewMode::Grid}};
  // Table comes first and so lands to the right of Grid.
  for (const auto& view : views) {
    if (ui.keyed(view.text, [&](Ui& k) {
            return header_text_button(k, tr(view.text), tr(view.hover), kHeaderHeight, app.settings.view == view.mode);
          }).clicked) {
      app.settings.view = view.mode;
    }
  }
  ui.add_space({kHeaderGap, 0.0f});
  vertical_separator(ui, kHeaderHeight);
  // This nested row runs left to right in the space the buttons left over, which is why it comes
  // last: launcher_tag then measures the true remainder.
  ui.row(
      false, [&](Ui& tag) { launcher_tag(tag, profile); }, kHeaderHeight);
}

void header_logo(Ui& ui, WindowFrameMode mode, LauncherApp& app, const model::BrandProfile& profile) {
  if (mode == WindowFrameMode::LeadingControls) ui.add_space({kLeadingControlsInset, 0.0f});
  const model::ProfileIcon& icon = profile.launcher_icon;
  // An icon without bytes counts as none; then scale, source and data all fall back to the
  // built-in logo together.
  const bool own_icon = !icon.bytes.empty();
  const float width = header_logo_width(own_icon ? std::optional<float>(icon.scale) : std::nullopt);
  const Response cell = ui.allocate("header-logo", header_logo_cell(width), Sense::Hover);
  const std::string_view source = own_icon ? std::string_view(icon.uri) : kBuiltinLogoSource;
  const std::string_view bytes = own_icon ? std::string_view(icon.bytes) : kBuiltinLogo;
  const float scale = ui.gui().pixels_per_point();
  // Asked for at twice the physical pixels: a 30-point width on a display with scale 1.5 requests
  // 90.
  const CachedImage& image =
      ui.gui().images().get(source, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                            static_cast<int>(width * scale * 2), static_cast<int>(kLogoHeight * scale * 2));
  ui.image(image, Rect::from_centre_size(cell.rect.centre(), {width, kLogoHeight}));
  WidgetRecord record;
  record.id = "header-logo";
  record.label = std::string(tr(profile.brand_name));
  record.role = WidgetRole::Image;
  ui.record(cell, std::move(record));
  ui.row(
      true, [&](Ui& bar) { header_bar(bar, mode, app, profile); }, kHeaderHeight);
}

}  // namespace

void title_bar_drag_area(Ui& ui, const Rect& panel) {
  // The strip keeps 5 points clear at the left, top and right, but reaches the panel's lower edge.
  const Rect area{panel.left + kDragInset, panel.top + kDragInset, panel.right - kDragInset, panel.bottom};
  const Response r = ui.interact("##title-drag", area, Sense::Click);
  Gui& gui = ui.gui();
  // Kept in the gui's memory because a drag lasts many frames: the flag makes StartMove go out
  // once per press, and releasing clears it for the next.
  bool& dragging = gui.memory().get_or_insert<bool>(kDragMemoryId, false);
  if (!r.held) dragging = false;
  if (r.held && !dragging && gui.primary_dragging()) {
    dragging = true;
    gui.viewport().send({ViewportCommand::Kind::StartMove});
  }
  if (r.hovered && gui.primary_double_clicked()) {
    gui.viewport().send(
        {gui.viewport().state.maximised ? ViewportCommand::Kind::Restore : ViewportCommand::Kind::Maximise});
  }
}

void header_panel(Gui& gui, LauncherApp& app, const PlatformHooks& hooks) {
  // The hook is optional; without it the platform is taken to draw the frame.
  const WindowFrameMode mode = window_frame_mode(hooks.draws_window_frame && hooks.draws_window_frame());
  const model::BrandProfile& profile = *app.profile;
  PanelOptions options;
  options.fixed = kHeaderHeight;
  options.fill = palette_for(current_theme_is_dark(gui)).background;
  options.margin = Vec2{0.0f, 0.0f};
  options.separator = false;
  const Rect panel = gui.screen_rect();
  gui.top_panel("header", options, [&](Ui& ui) {
    ui.accessible_container(WidgetRole::Region, "header", tr("Header"), [&](Ui&) {
      if (profile.catalog_override) {
        ui.row(
            false, [&](Ui& row) { compact_header(row, mode); }, kHeaderHeight);
      } else {
        ui.row(
            false, [&](Ui& row) { header_logo(row, mode, app, profile); }, kHeaderHeight);
      }
      // The drag strip spans the screen width at header height, not just the row's contents.
      if (is_drag_area(mode)) title_bar_drag_area(ui, {panel.left, panel.top, panel.right, panel.top + kHeaderHeight});
    });
  });
}

void unsigned_channel_panel(Gui& gui) {
  PanelOptions options;
  options.min = 20.0f;
  options.fill = opaque(0x960000);
  options.margin = Vec2{20.0f, 8.0f};
  gui.top_panel("unsigned-test-channel", options, [&](Ui& ui) {
    const bool rtl = arabic();
    const BidiAlign align = rtl ? BidiAlign::Right : BidiAlign::Left;
    // White text on the red fill, whatever the theme.
    Visuals& visuals = gui.style_for(ui.dark()).visuals;
    // A full copy, because visuals refers to the gui's shared style; putting it back after the
    // column keeps the white text from leaking into whatever is drawn next.
    const Visuals saved = visuals;
    visuals.override_text_colour = kWhite;
    visuals.active.fg_stroke.colour = kWhite;
    const std::string family(ui.style().font(TextStyle::Body).family);
    ui.column(rtl, [&](Ui& column) {
      bidi_label(column, tr("Unsigned test channel"), rtl, {15.0f, family}, BidiTone::Strong, align);
      bidi_label(column,
                 tr("Signature checks are bypassed for local testing. Do not use this channel for normal installs."),
                 rtl, {12.0f, family}, BidiTone::Normal, align);
    });
    visuals = saved;
  });
}

}  // namespace tolvane::ui
