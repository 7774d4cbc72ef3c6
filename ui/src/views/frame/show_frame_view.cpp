// The frame, in its fixed order:
//   settings sync  language and fonts, visuals, theme, motion
//   panels         header, warning, menu bar, toolbar, navigation, footer, central library
//   details        drawer app and its pictures, the slide, scrim, drawer, lightbox
//   overlays       dialogs, the add-repository window, toasts
//   window edge    border and resize zones

#include "ui/views/frame/show_frame.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "frame_panels.h"
#include "model/brand_profile.h"
#include "model/profile_lookup.h"
#include "ui/app/frame_geometry.h"
#include "ui/app/pictures.h"
#include "ui/app/refresh_requests.h"
#include "ui/app/seen_key.h"
#include "ui/app/toasts.h"
#include "ui/details/details_body_model.h"
#include "ui/details/picture_cache.h"
#include "ui/i18n/language.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/kes_navigation/navigation_model.h"
#include "ui/kes_navigation/navigation_view.h"
#include "ui/text/script_fonts.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/ui.h"
#include "ui/views/dialogs/overlays.h"
#include "ui/views/header/header_view.h"
#include "ui/views/menu_bar/menu_bar_view.h"
#include "ui/views/status_bar/status_bar_view.h"
#include "ui/views/toasts/toasts_view.h"
#include "ui/views/toolbar/toolbar_view.h"
#include "ui/widgets/carousel.h"
#include "ui/widgets/text.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {

namespace {

constexpr Colour kBlack = opaque(0x000000);

// `colour` at `a` out of 255, premultiplied.
Colour with_alpha(Colour colour, std::uint8_t a) { return scale_colour(colour, static_cast<float>(a) / 255.0f); }

Shadow drop_shadow(bool dark) { return {{0.0f, 8.0f}, 24.0f, 0.0f, with_alpha(kBlack, dark ? 140 : 36)}; }

bool arabic() { return current_language().code == "ar"; }

// The stronger of two needs: Japanese (whose face draws Han too) over Chinese over none.
CjkFontNeed stronger_need(CjkFontNeed a, CjkFontNeed b) {
  if (a == CjkFontNeed::Japanese || b == CjkFontNeed::Japanese) return CjkFontNeed::Japanese;
  if (a == CjkFontNeed::Chinese || b == CjkFontNeed::Chinese) return CjkFontNeed::Chinese;
  return CjkFontNeed::None;
}

// The CJK face that this frame's toasts and app names need, found before they are drawn: text
// that came with this frame's events (a toast naming a Japanese app) is never drawn as boxes first.
// The names are read again only when the rows have changed; the toasts (a few) every frame.
CjkFontNeed cjk_need_ahead(LauncherApp& app) {
  const auto scan = [](std::string_view text, CjkFontNeed& need) {
    for (std::size_t at = 0; at < text.size() && need != CjkFontNeed::Japanese;) {
      need = stronger_need(need, cjk_need_of(next_code_point(text, at)));
    }
  };
  LauncherApp::CjkScan& names = app.cjk_names;
  if (names.rows_generation != app.rows_generation) {
    names = {app.rows_generation, CjkFontNeed::None};
    for (const AppRow& row : app.apps) scan(row.app->name, names.need);
  }
  CjkFontNeed need = names.need;
  for (const Toast& toast : app.toasts) scan(toast_text(toast), need);
  return need;
}

// Step 1: the language, with a CJK face when it needs one (English when the system has none),
// and a CJK face for Chinese or Japanese text shown in any language (typed, an app's name, release
// notes) once the engine met such text that no face of it could draw.
void sync_language(LauncherApp& app, Gui& gui, const LauncherSetup& fonts) {
  const LanguageCatalog* language = language_by_code(app.settings.language);
  if (language == nullptr) language = fonts.system_language ? &fonts.system_language() : &system_language();
  const bool needs_cjk = language->cjk_fonts != CjkFontNeed::None;
  const bool installed = app.font_language != nullptr && app.font_language->code == language->code;
  if (needs_cjk && !installed && !(fonts.load_cjk_face && fonts.load_cjk_face(*language))) language = &kLanguages[0];
  set_language(*language);
  gui.set_reading_rtl(arabic());
  if (language->cjk_fonts != CjkFontNeed::None && !installed) {
    if (fonts.install_fonts) fonts.install_fonts(language);
    app.font_language = language;
    app.visuals_applied = false;
    gui.text_engine().take_missing_cjk();
    return;
  }
  const CjkFontNeed drawn = gui.text_engine().take_missing_cjk();
  if (app.font_language != nullptr) return;
  const CjkFontNeed missing = stronger_need(drawn, cjk_need_ahead(app));
  if (missing == CjkFontNeed::None) return;
  // The face of the language whose script the text needs; searched once, whatever it found.
  const LanguageCatalog* face = language_by_code(missing == CjkFontNeed::Japanese ? "ja" : "zh-CN");
  if (face == nullptr || !fonts.load_cjk_face || !fonts.load_cjk_face(*face)) return;
  if (fonts.install_fonts) fonts.install_fonts(face);
  app.font_language = face;
  app.visuals_applied = false;
}

// Step 4: the system's motion preference, asked at most once a second.
void sync_motion(LauncherApp& app, Gui& gui, const PlatformHooks& hooks) {
  if (gui.now() >= app.next_motion_poll) {
    app.system_motion_reduced = hooks.system_reduce_motion ? hooks.system_reduce_motion() : false;
    app.next_motion_poll = gui.now() + 1.0;
  }
  if (app.applied_reduce_motion != app.system_motion_reduced) {
    // ImGui 1.86 scrolls without animation; the toolkit's own animations are what can be turned off.
    gui.animations().set_reduced_motion(app.system_motion_reduced);
    app.applied_reduce_motion = app.system_motion_reduced;
  }
}

bool catalog_override(const LauncherApp& app) {
  return model::builtin_profile().catalog_override && app.profile->catalog_override;
}

// Where the panels left room for the drawer.
struct PanelRoom {
  // Where the drawer may begin: below the header, or below the menu bar, whose entries (the
  // release notes of the app in the drawer) stay in reach while the drawer is open.
  float drawer_top = 0.0f;
  Rect footer;  // the status bar, beside the navigation pane's foot
};

PanelRoom panels(LauncherApp& app, Gui& gui, const PlatformHooks& hooks, const Palette& palette) {
  header_panel(gui, app, hooks);
  float drawer_top = gui.screen_rect().top + kHeaderHeight;
  if (app.unsigned_test_channel) unsigned_channel_panel(gui);
  if (catalog_override(app)) {
    if (gui.consume_shortcut({true, false, false}, Key::R)) request_refresh(app);
    drawer_top = std::max(drawer_top, menu_panel(gui, app, hooks).bottom);
    toolbar_panel(gui, app);
  }

  if (catalog_override(app)) {
    KesSettings& kes = app.settings.kesmark;
    if (app.details_app) kes.seen_apps.insert(seen_key(*app.details_app));
    const std::shared_ptr<const LibraryFacts> facts = library_facts(app);
    const std::vector<NavigationRow>& rows = facts->categories;
    if (std::none_of(rows.begin(), rows.end(),
                     [&](const NavigationRow& r) { return r.key == kes.selected_navigation; })) {
      kes.selected_navigation = "all";
    }
    navigation_panel(gui, app);
  }

  status_bar_panel(gui, app);

  // ImGui pads the bottom as it pads the top; only the scrolled extent sees the difference.
  const Rect central = gui.central_panel(
      "central",
      [&](Ui& ui) {
        ui.accessible_container(WidgetRole::Region, "library", tr("Library"),
                                [&](Ui& region) { frame_panels::library(region, app, palette.text_muted); });
      },
      Vec2{20.0f, 18.0f}, palette.background);
  // The status bar was taken after the side panes: it lies below the central panel alone.
  const Rect screen = gui.screen_rect();
  return {drawer_top, Rect{central.left, central.bottom, central.right, screen.bottom}};
}

// Step 13: a newly opened app resets the drawer and asks for its pictures.
void take_drawer_app(LauncherApp& app) {
  if (!app.details_app || app.drawer_app == app.details_app) return;
  app.drawer_app = app.details_app;
  app.picture_index = 0;
  app.lightbox_open = false;
  const model::ProfileDetails* details = model::find_product_details(*app.profile, *app.details_app);
  if (details == nullptr) return;
  if (ask_for_pictures(app, *details)) app.backend->submit(native::request::FetchScreenshots{*app.details_app});
}

// The picture as a texture; none while it is not loaded, or when it cannot be decoded (then
// `error` says why).
const CachedImage* picture_image(LauncherApp& app, Gui& gui, const std::string& app_id, const std::string& name,
                                 const Rect& box, std::optional<std::string>& error) {
  error = screenshot_error(app, app_id, name);
  const std::optional<PictureSource> source = screenshot_image(app, app_id, name);
  if (!source || !source->bytes) return nullptr;
  const std::string& bytes = *source->bytes;
  // Decoded to fit the box at the display's pixels.
  const float pixels_per_point = gui.pixels_per_point();
  const CachedImage& image =
      gui.images().get(source->address, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                       static_cast<int>(std::ceil(box.width() * pixels_per_point)),
                       static_cast<int>(std::ceil(box.height() * pixels_per_point)));
  if (!image.ok()) {
    error = image.error;
    return nullptr;
  }
  return image.ready() ? &image : nullptr;
}

void lightbox(LauncherApp& app, Gui& gui, const model::ProfileDetails& details, const Palette& palette) {
  const std::size_t n = details.pictures.size();
  if (n == 0) {
    app.lightbox_open = false;
    return;
  }
  const std::size_t i = std::min(app.picture_index, n - 1);
  const model::ProfilePicture& shown = details.pictures[i];
  const Rect screen = gui.screen_rect();
  const Rect box = lightbox_box(screen);
  bool close = false;
  gui.area(
      "details-lightbox", screen, Order::Tooltip,
      [&](Ui& ui) {
        ui.trap_focus();
        const Response background = ui.backdrop("details-lightbox-background", screen);
        std::optional<std::string> error;
        if (const CachedImage* image = picture_image(app, gui, *app.drawer_app, shown.name, box, error)) {
          ui.image(*image, box);
        } else {
          picture_placeholder(ui, box, "lightbox-placeholder", error, palette, true);
        }
        ui.stroke_rect(box.expand(1.0f), {1.0f, with_alpha(opaque(0xffffff), 40)});
        const std::string caption = picture_caption_line(shown.caption, i, n);
        if (!caption.empty()) {
          const Galley galley = text_galley(gui, caption, 11.0f, "mono", 1.65f, with_alpha(opaque(0xffffff), 190));
          if (galley.block)
            ui.paint_text({box.centre().x - galley.size().x / 2, box.bottom + 14.0f}, *galley.block, galley.colour);
        }
        if (n >= 2) {
          if (carousel_arrow(ui, lightbox_previous_rect(box), "zoom-prev", true, tr("Previous picture (\xE2\x86\x90)"),
                             palette)) {
            app.picture_index = previous_picture(i, n);
          }
          if (carousel_arrow(ui, lightbox_next_rect(box), "zoom-next", false, tr("Next picture (\xE2\x86\x92)"),
                             palette)) {
            app.picture_index = next_picture(i, n);
          }
        }
        const Response close_button = ui.interact("lightbox-close", lightbox_close_rect(screen), Sense::Click);
        // A control of its own, which keys reach: with one picture the lightbox holds no other.
        WidgetRecord close_record;
        close_record.id = "lightbox-close";
        close_record.label = std::string(tr("Close (Esc)"));
        close_record.role = WidgetRole::Button;
        ui.record(close_button, std::move(close_record));
        const Rect c = close_button.rect;
        ui.line({c.left + 11, c.top + 11}, {c.right - 11, c.bottom - 11}, {1.0f, opaque(0xffffff)});
        ui.line({c.left + 11, c.bottom - 11}, {c.right - 11, c.top + 11}, {1.0f, opaque(0xffffff)});
        close = close_button.clicked || background.clicked;
      },
      with_alpha(kBlack, 232));
  if (close) app.lightbox_open = false;
}

void details(LauncherApp& app, Gui& gui, const Palette& palette, const PanelRoom& room) {
  take_drawer_app(app);
  const float t =
      gui.animations().animate_bool("details-slide", app.details_app.has_value(), gui.now(),
                                    app.system_motion_reduced ? 0.0f : kDrawerSlideSeconds, Easing::EaseOutCubic);
  if (!app.drawer_app) return;
  const model::ProfileDetails* found = model::find_product_details(*app.profile, *app.drawer_app);
  if (found == nullptr) {
    app.details_app.reset();
    app.drawer_app.reset();
    return;
  }
  if (!app.details_app && t <= 0.0f) {
    app.drawer_app.reset();
    return;
  }
  const AppRow* listed = app.row_index.find(app.apps, *app.drawer_app);
  if (listed == nullptr) return;
  const AppRow row = *listed;
  const model::ProfileDetails details = *found;

  if (app.details_app && !app.dialog) {
    if (gui.key_pressed(Key::Escape)) {
      if (app.lightbox_open) {
        app.lightbox_open = false;
      } else {
        app.details_app.reset();
      }
    }
    const std::size_t n = details.pictures.size();
    if (n >= 2 && !gui.text_input_focused()) {
      if (gui.key_pressed(Key::Right)) app.picture_index = next_picture(app.picture_index, n);
      if (gui.key_pressed(Key::Left)) app.picture_index = previous_picture(app.picture_index, n);
    }
  }
  if (!app.details_app) app.lightbox_open = false;

  const DrawerGeometry geometry = drawer_geometry(gui.screen_rect(), t, room.drawer_top);
  const auto scrim = [&](const std::string& id, const Rect& rect) {
    gui.area(
        id, rect, Order::Middle,
        [&](Ui& ui) {
          const Response response = ui.interact(id, rect, Sense::Click);
          if (response.hovered) ui.set_cursor(Cursor::Default);
          if (response.clicked) app.details_app.reset();
        },
        with_alpha(kBlack, scrim_alpha(t, palette.dark)));
  };
  scrim("details-scrim", geometry.scrim);
  // The navigation pane runs down beside the status bar, its last rows with it.
  const std::vector<Rect> beside = scrim_beside_footer(gui.screen_rect(), room.footer);
  for (std::size_t i = 0; i < beside.size(); ++i) scrim("details-scrim-foot-" + std::to_string(i), beside[i]);
  gui.area(
      "details-drawer", geometry.drawer, Order::Foreground,
      [&](Ui& ui) {
        ui.trap_focus();
        const Rect d = geometry.drawer;
        ui.line({d.left + 0.5f, d.top}, {d.left + 0.5f, d.bottom}, {1.0f, palette.border});
        ui.accessible_container(
            WidgetRole::Region, "details", tr("App details"),
            [&](Ui& region) { frame_panels::details_drawer(region, app, row, details, palette); }, d);
      },
      palette.background, drop_shadow(palette.dark));

  if (app.lightbox_open && app.details_app) lightbox(app, gui, details, palette);
}

void add_repository(LauncherApp& app, Gui& gui) {
  if (!app.memory.add_repository || !app.memory.add_repository->open) return;
  AddRepositoryState& state = *app.memory.add_repository;
  // The popup frame fits the window's content, whichever view it shows; a backdrop click does nothing.
  gui.modal("kesmark-add-repository", overlay_style(palette_for(gui.dark())),
            [&](Ui& ui) { frame_panels::add_repository_window(ui, state, !arabic(), app); });
}

// The toasts view sizes each toast by its wrapped text, so a long message is never cut off; while
// any is shown the frame comes again in 250 ms, so that the next expiry is seen.
void toasts(LauncherApp& app, Gui& gui) {
  drop_expired_toasts(app.toasts, gui.now());
  if (app.toasts.empty()) return;
  gui.request_repaint(RepaintDelay::Medium);
  toasts_layer(gui, app);
}

void window_edge(Gui& gui, const PlatformHooks& hooks, const Palette& palette) {
  if (!hooks.draws_window_frame || !hooks.draws_window_frame()) return;
  if (gui.viewport().state.maximised) return;
  const Rect screen = gui.screen_rect();
  gui.layer("window-border", Order::Foreground, [&](Ui& ui) {
    ui.stroke_rect(screen, {1.0f, palette.hairline});
    const std::optional<Vec2> pointer = gui.pointer();
    if (!pointer) return;
    const ResizeZone zone = resize_zone(screen, *pointer);
    if (zone == ResizeZone::None) return;
    switch (zone) {
      case ResizeZone::North:
      case ResizeZone::South:
        ui.set_cursor(Cursor::ResizeNS);
        break;
      case ResizeZone::East:
      case ResizeZone::West:
        ui.set_cursor(Cursor::ResizeEW);
        break;
      case ResizeZone::NorthWest:
      case ResizeZone::SouthEast:
        ui.set_cursor(Cursor::ResizeNWSE);
        break;
      default:
        ui.set_cursor(Cursor::ResizeNESW);
        break;
    }
    if (gui.primary_pressed()) gui.viewport().send({ViewportCommand::Kind::StartResize, resize_zone_edges(zone)});
  });
}

}  // namespace

void show_frame(LauncherApp& app, Gui& gui, const PlatformHooks& hooks, const LauncherSetup& fonts) {
  sync_language(app, gui, fonts);
  if (!app.visuals_applied) {
    // The fonts just changed, before anything of this frame was laid out: the whole frame draws
    // with them. A frame left undrawn would cost its input (the characters taken in it, and the
    // text field that had the keyboard, which the toolkit lets go when it is not drawn).
    app.visuals_applied = true;
    gui.request_repaint(RepaintDelay::Now);
  }
  if (app.applied_theme != app.settings.theme) {
    install_visuals(gui, app.settings.theme);
    app.applied_theme = app.settings.theme;
  }
  sync_motion(app, gui, hooks);
  // Both themes are installed: a change of the system's look only changes what System resolves to.
  // The toolkit's own widgets took their colours when the frame began, so a change draws again.
  if (hooks.system_dark_theme) {
    const bool was_dark = gui.dark();
    gui.set_system_theme(hooks.system_dark_theme());
    if (gui.dark() != was_dark) gui.request_repaint(RepaintDelay::Now);
  }
  const Palette& palette = palette_for(current_theme_is_dark(gui));
  // A running job or refresh asks for no frames here: each of its reports wakes the window, and
  // what moves without one (a spinner, a bar of unknown length) asks for its own frames.

  const PanelRoom room = panels(app, gui, hooks, palette);
  details(app, gui, palette, room);
  frame_panels::overlays(gui, app, hooks);
  add_repository(app, gui);
  toasts(app, gui);
  window_edge(gui, hooks, palette);
}

}  // namespace tolvane::ui
