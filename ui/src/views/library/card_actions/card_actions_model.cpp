/*
 * Decides what the action area of an app's card offers: one main control, a few small glyphs
 * beside it and the requests they make. A plan is chosen by precedence, with running work first,
 * then a download left unfinished, then the profile's own limits, then the app's state. Carrying
 * out a request is separate and goes to the backend, except for an address, which is handed back
 * to the caller. Further helpers list downloads by package kind, describe build notices and keep
 * cancelling glyphs from being hit by accident just after they appear.
 */
#include "ui/views/library/card_actions_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/asset_choice.h"
#include "model/brand_profile.h"
#include "ui/app/app_labels.h"
#include "ui/app/check_schedule.h"
#include "ui/app/format.h"
#include "ui/app/ostrel_update.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
namespace {

using native::ProgressStage;

constexpr float kGlyph = kGlyphButtonSize;

// The total must not be zero; callers test it first. Rounded to whole percent, so 996 of 1000
// already reads 100%.
std::string percentage(std::uint64_t done, std::uint64_t total) {
  const double percent = 100.0 * static_cast<double>(done) / static_cast<double>(total);
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", percent);
  return text;
}

std::string percentage_suffix(std::uint64_t done, std::uint64_t total) {
  // Begins with a space and a middle dot, so it can be appended to a size or a word directly; with
  // no total it is empty and the text still reads well.
  return total == 0 ? std::string() : " \xc2\xb7 " + percentage(done, total);
}

std::optional<float> fraction_of(std::uint64_t done, std::uint64_t total) {
  // No value means the size is unknown, which differs from 0.0, a download that has only begun.
  if (total == 0) return std::nullopt;
  return std::clamp(static_cast<float>(static_cast<double>(done) / static_cast<double>(total)), 0.0f, 1.0f);
}

// The name a screen reader gives a control of the action area: the same texts stand on every card,
// so each names its app.
std::string named(std::string_view text_template, std::string_view name,
                  std::initializer_list<std::pair<std::string_view, std::string_view>> more = {}) {
  std::vector<std::pair<std::string_view, std::string_view>> values = {{"name", name}};
  values.insert(values.end(), more.begin(), more.end());
  return fill_placeholders(tr(text_template), values);
}

// A state, a progress or a text that names no app of its own: "{name}: {state}".
std::string named_state(std::string_view state, std::string_view name) {
  return fill_placeholders(tr("{name}: {state}"), {{"name", name}, {"state", state}});
}

CardActionPlan button(std::string text, std::string label, ButtonKind kind, float width, CardRequest request) {
  CardActionPlan plan;
  plan.control = CardControl::Button;
  plan.text = std::move(text);
  plan.label = std::move(label);
  plan.kind = kind;
  plan.width = width;
  plan.request = request;
  return plan;
}

// Takes the English text and translates it here, unlike button, whose callers pass finished texts.
// It sets no request, as there is nothing to press.
CardActionPlan state_label(std::string_view text, float width, std::string_view name) {
  CardActionPlan plan;
  plan.control = CardControl::StateLabel;
  plan.text = std::string(tr(text));
  plan.label = named_state(plan.text, name);
  plan.kind = ButtonKind::Outlined;
  plan.width = width;
  return plan;
}

CardActionPlan open_button(float width, std::string_view name) {
  return button(std::string(tr("Open")), named("Open {name}", name), ButtonKind::Outlined, width, CardRequest::Launch);
}

// The stage decides width, text and glyphs. Stages that transfer data get bar_width, which leaves
// room for two glyphs, and can be paused or cancelled; waiting can only be cancelled; verifying,
// installing and removing offer no glyph, so they cannot be interrupted from here.
CardActionPlan progress_plan(const native::DownloadProgress& progress, float main_width, float bar_width,
                             std::string_view name) {
  CardActionPlan plan;
  plan.control = CardControl::ProgressBar;
  const CardGlyph pause{GlyphKind::Pause, std::string(tr("Pause download")), CardRequest::Pause,
                        named("Pause download of {name}", name)};
  const CardGlyph cancel_download{GlyphKind::Cross, std::string(tr("Cancel download")), CardRequest::Cancel,
                                  named("Cancel download of {name}", name)};
  const std::string sizes = progress_sizes(progress.done, progress.total);
  switch (progress.stage) {
    case ProgressStage::Downloading:
      plan.width = bar_width;
      plan.fraction = fraction_of(progress.done, progress.total);
      if (progress.total > 0) {
        const std::string suffix = percentage_suffix(progress.done, progress.total);
        // The narrower the bar, the shorter the text. For 50 of 200 units, under 150 points it
        // gives 25% of the total size, under 200 both sizes and the percentage, and from 200 the
        // word Downloading in front as well.
        if (bar_width < 150.0f) {
          const std::string percent = percentage(progress.done, progress.total);
          const std::string total = byte_size_text(progress.total);
          plan.text = fill_placeholders(tr("{done} of {total}"), {{"done", percent}, {"total", total}});
        } else if (bar_width < 200.0f) {
          plan.text = sizes + suffix;
        } else {
          plan.text = std::string(tr("Downloading")) + " " + sizes + suffix;
        }
      } else if (bar_width < 200.0f) {
        plan.text = sizes;
      } else {
        plan.text = std::string(tr("Downloading")) + " " + sizes;
      }
      plan.glyphs = {pause, cancel_download};
      break;
    case ProgressStage::Reconnecting:
      plan.width = bar_width;
      plan.fraction = fraction_of(progress.done, progress.total);
      plan.text = std::string(tr("Reconnecting…"));
      if (bar_width >= 200.0f) plan.text += " " + sizes;
      plan.glyphs = {pause, cancel_download};
      break;
    case ProgressStage::Verifying:
      plan.width = main_width;
      plan.text = std::string(tr("Verifying checksum…"));
      break;
    case ProgressStage::WaitingForOtherApp:
      plan.width = main_width;
      plan.text = std::string(tr("Waiting for another app…"));
      plan.glyphs = {
          {GlyphKind::Cross, std::string(tr("Cancel")), CardRequest::Cancel, named("Cancel installing {name}", name)}};
      break;
    case ProgressStage::Installing:
      plan.width = main_width;
      plan.text = std::string(tr("Installing…"));
      break;
    case ProgressStage::Removing:
      plan.width = main_width;
      plan.text = std::string(tr("Removing…"));
      break;
  }
  plan.label = named_state(plan.text, name);
  return plan;
}

CardActionPlan resume_plan(const PartialDownloadState& partial, float resume_width, std::string_view name) {
  const std::string suffix = percentage_suffix(partial.bytes, partial.total);
  std::string text;
  if (resume_width < 150.0f) {
    text = std::string(tr("Resume"));
  } else if (resume_width < 220.0f) {
    text = std::string(tr("Resume")) + suffix;
  } else {
    text = std::string(tr("Resume download")) + suffix;
  }
  CardActionPlan plan = button(std::move(text), named("Resume download of {name}", name), ButtonKind::Filled,
                               resume_width, CardRequest::Install);
  const std::string done = byte_size_text(partial.bytes);
  if (partial.total > 0) {
    const std::string total = byte_size_text(partial.total);
    plan.hover_text = fill_placeholders(tr("{done} of {total} downloaded"), {{"done", done}, {"total", total}});
  } else {
    plan.hover_text = fill_placeholders(tr("{done} downloaded"), {{"done", done}});
  }
  // Discarding the part already fetched goes through Cancel too, so is_destructive also covers
  // this glyph.
  plan.glyphs = {{GlyphKind::Cross, std::string(tr("Discard download")), CardRequest::Cancel,
                  named("Discard download of {name}", name)}};
  return plan;
}

// Only under a catalog profile: products this launcher cannot serve, updates Ostrel delivers and
// apps without a build for this computer yet.
std::optional<CardActionPlan> catalog_plan(const LauncherApp& app, const AppRow& row, AppState state,
                                           float main_width) {
  const std::string& name = row.app->name;
  const bool installed = is_installed_state(state);
  // Stays false if the visitor is never called, so an app without a product entry counts as
  // supported.
  bool unsupported = false;
  model::visit_repository_product(row.id(), [&](const model::RepositoryProduct& product) {
    unsupported = product.delisted || std::holds_alternative<model::ProductSource::Unsupported>(product.source.value);
  });
  if (unsupported) {
    if (installed) return open_button(main_width, name);
    return state_label("Not supported by this Tolvane version", main_width, name);
  }
  if (ostrel_managed_update(row)) return open_button(main_width, name);
  // Coming soon needs a check that has answered: with no result yet, or a failed one, the choice
  // falls to the rules for the state. A blocked build is passed on as well, so that it is named as
  // blocked.
  if (!installed && row.check && !std::holds_alternative<native::CheckNotAvailable>(*row.check) &&
      !platform_asset_available(row, app.platform_os, app.platform_arch) && !build_blocked(row)) {
    return state_label("Coming soon", main_width, name);
  }
  return std::nullopt;
}

CardActionPlan installable_plan(const AppRow& row, AppState state, float main_width) {
  const std::string& name = row.app->name;
  switch (state) {
    case AppState::Checking:
      return state_label("Checking…", main_width, name);
    case AppState::Available:
      // A kept installer changes the wording, not the request: Install is sent either way.
      if (row.installer_kept) {
        CardActionPlan plan = button(std::string(tr("Retry install")), named("Retry install of {name}", name),
                                     ButtonKind::Filled, main_width, CardRequest::Install);
        plan.hover_text = std::string(tr("The download is still here. It's checked again, then installed."));
        return plan;
      }
      return button(std::string(tr("Install")), named("Install {name}", name), ButtonKind::Filled, main_width,
                    CardRequest::Install);
    case AppState::UpToDate:
    case AppState::Installed:
      return open_button(main_width, name);
    case AppState::UpdateAvailable: {
      const std::string version = latest_version_label(row).value_or("");
      if (row.installer_kept) {
        CardActionPlan plan = button(fill_placeholders(tr("Retry update to {version}"), {{"version", version}}),
                                     named("Retry update of {name} to {version}", name, {{"version", version}}),
                                     ButtonKind::Filled, main_width, CardRequest::Install);
        plan.whole = version;
        plan.hover_text = std::string(tr("The download is still here. It's checked again, then installed."));
        return plan;
      }
      CardActionPlan plan = button(fill_placeholders(tr("Update to {v}"), {{"v", version}}),
                                   named("Update {name} to {version}", name, {{"version", version}}),
                                   ButtonKind::Filled, main_width, CardRequest::Install);
      plan.whole = version;
      return plan;
    }
    case AppState::NotAvailableHere: {
      // The status line tells why the check failed; what helps is to check again.
      if (check_failed(row)) {
        CardActionPlan plan = button(std::string(tr("Check for updates")), named("Check {name} for updates", name),
                                     ButtonKind::Outlined, main_width, CardRequest::CheckAgain);
        // std::get throws unless the check holds CheckNotAvailable, so check_failed may be true
        // only for rows where it does.
        plan.hover_text = fill_placeholders(tr("Couldn't check for updates: {f}"),
                                            {{"f", std::get<native::CheckNotAvailable>(*row.check).reason}});
        return plan;
      }
      return state_label("Not available", main_width, name);
    }
    case AppState::ComingSoon:
      return state_label("Coming soon", main_width, name);
  }
  return state_label("Checking…", main_width, name);
}

std::string_view os_name(std::uint8_t platform_os) {
  return model::host_os_name(static_cast<model::HostOs>(platform_os));
}

CardActionPlan download_only_plan(const LauncherApp& app, const AppRow& row, AppState state, float main_width) {
  const std::string& name = row.app->name;
  if (state == AppState::Checking) return state_label("Checking…", main_width, name);
  if (state == AppState::ComingSoon) return state_label("Coming soon", main_width, name);
  // Apart from the two states handled above, the state does not matter: an app that is already
  // installed still gets the download button if an asset fits.
  const model::Asset* asset = platform_asset(row, app.platform_os, app.platform_arch);
  if (asset == nullptr) return state_label("Not available", main_width, name);
  const std::string_view os = os_name(app.platform_os);
  CardActionPlan plan = button(fill_placeholders(tr("Download for {os}"), {{"os", os}}),
                               named("Download {name} for {os}", name, {{"os", os}}), ButtonKind::Filled, main_width,
                               CardRequest::OpenAddress);
  plan.address = asset->url;
  return plan;
}

}  // namespace

std::string progress_sizes(std::uint64_t done, std::uint64_t total) {
  const std::string done_text = byte_size_text(done);
  // Without a total there is nothing to write "of".
  if (total == 0) return done_text;
  const std::string total_text = byte_size_text(total);
  return fill_placeholders(tr("{done} of {total}"), {{"done", done_text}, {"total", total_text}});
}

CardActionPlan plan_card_actions(const LauncherApp& app, const AppRow& row, AppState state, float width,
                                 float item_spacing) {
  // Room is set aside for one glyph and one gap here, and for two of each in the widths below. If
  // glyphs were 28 wide and the spacing 8, a width of 300 would give 264, 224 and 228. The lower
  // limits win on narrow cards, so a control may come out wider than the space given.
  const float main_width = std::max(width - kGlyph - item_spacing, 120.0f);
  const float bar_width = std::max(width - 2 * (item_spacing + kGlyph) - 4.0f, 100.0f);
  const float resume_width = std::max(width - 2 * (item_spacing + kGlyph), 90.0f);
  const std::string& name = row.app->name;
  // Running work outranks everything else and returns before menu is set, so a busy card does not
  // ask for the menu here.
  if (row.progress) return progress_plan(*row.progress, main_width, bar_width, name);

  CardActionPlan plan;
  const bool blocked = build_blocked(row);
  // A partial download comes before the catalog rules, but a blocked build or a system without
  // installs must not offer to resume it.
  if (row.partial_download.present && app.installs_supported && !blocked) {
    plan = resume_plan(row.partial_download, resume_width, name);
  } else if (auto catalog = app.profile->catalog_override ? catalog_plan(app, row, state, main_width) : std::nullopt) {
    plan = std::move(*catalog);
  } else if (blocked) {
    // Blocking stops installing and updating, not opening what is already there.
    plan = is_installed_state(state) ? open_button(main_width, name) : state_label("Build blocked", main_width, name);
  } else if (app.installs_supported) {
    plan = installable_plan(row, state, main_width);
  } else {
    plan = download_only_plan(app, row, state, main_width);
  }
  plan.menu = true;
  return plan;
}

// The request is passed apart from the plan because a card can have several: the main button's and
// one for each glyph. A value comes back only for OpenAddress; None does nothing, and the others
// are submitted without their outcome returning through this function.
std::optional<std::string> run_card_request(LauncherApp& app, const AppRow& row, const CardActionPlan& plan,
                                            CardRequest request) {
  const std::string& id = row.id();
  switch (request) {
    case CardRequest::None:
      break;
    case CardRequest::Install: {
      // The row drawn is this frame's copy; the build may have been blocked since.
      const AppRow* current = find_app_row(app.apps, id);
      // A row that has gone from the list is not held back; only a known block stops the request.
      if (current != nullptr && build_blocked(*current)) break;
      app.backend->submit(native::request::Install{id, app.profile});
      break;
    }
    case CardRequest::Launch:
      app.backend->submit(native::request::Launch{id});
      break;
    case CardRequest::Pause:
      app.backend->submit(native::request::Pause{id});
      break;
    case CardRequest::Cancel:
      app.backend->submit(native::request::Cancel{id});
      break;
    case CardRequest::OpenAddress:
      return plan.address;
    case CardRequest::CheckAgain:
      // Refresh carries no app id, so this is not limited to the card's own app.
      app.backend->submit(native::request::Refresh{true});
      break;
  }
  return std::nullopt;
}

DownloadOptions download_options(const model::Release& release, const model::ProfileApp& app, std::uint8_t platform_os,
                                 std::uint8_t platform_arch) {
  // Keeps a pointer to the release, which must outlive the options.
  return {default_package_kinds(static_cast<model::HostOs>(platform_os)), &release, asset_app_names(app), platform_os,
          platform_arch};
}

// Works as an iterator: each call takes kinds off the front of options until one yields an asset.
// With three kinds of which the second has none, the first call returns the first, the next call
// skips to the third, and a further call gives no value.
std::optional<DownloadOption> next_download_option(DownloadOptions& options) {
  const model::HostPlatform host{static_cast<model::HostOs>(options.platform_os),
                                 static_cast<model::HostArch>(options.platform_arch)};
  while (!options.kinds.empty() && options.release != nullptr) {
    const model::PackageKind kind = options.kinds.front();
    options.kinds.erase(options.kinds.begin());
    // Asking for one kind at a time makes sure the label and the asset found belong together.
    const model::PackageKind single[] = {kind};
    if (const auto choice = model::choose_asset(*options.release, options.app_names, host, single)) {
      return DownloadOption{std::string(package_kind_label(kind)) + " \xc2\xb7 " + byte_size_text(choice->asset->size),
                            choice->asset->url};
    }
  }
  return std::nullopt;
}

std::string_view package_kind_label(model::PackageKind kind) {
  switch (kind) {
    case model::PackageKind::Msi:
      return tr("Installer (.msi)");
    case model::PackageKind::PortableZip:
      return tr("Portable (.zip)");
    case model::PackageKind::Dmg:
      return tr("Disk image (.dmg)");
    case model::PackageKind::AppImage:
      return tr("AppImage");
    case model::PackageKind::Deb:
      return tr("Debian package (.deb)");
    case model::PackageKind::Rpm:
      return tr("RPM package (.rpm)");
    case model::PackageKind::Flatpak:
      return tr("Flatpak bundle");
    case model::PackageKind::TarGz:
      return tr("Tarball (.tar.gz)");
  }
  return "";
}

std::optional<BuildNotice> build_notice_plan(const AppRow& row, bool arabic) {
  const model::Release* release = known_release(row);
  if (release == nullptr || release->assets.empty() || !row.channel_builds) return std::nullopt;
  BuildNotice notice;
  notice.blocked = row.channel_builds->blocked != 0;
  // A block is shown even with no notices; a warning needs at least one.
  if (!notice.blocked && row.channel_builds->notices.empty()) return std::nullopt;
  notice.text = std::string(tr(notice.blocked ? "Build blocked" : "Build warning"));
  for (const auto& [english, arabic_text] : row.channel_builds->notices) {
    // Both languages come with the notice, so the text is picked, not translated.
    notice.notices.push_back(arabic ? arabic_text : english);
  }
  return notice;
}

bool is_destructive(const CardGlyph& glyph) { return glyph.request == CardRequest::Cancel; }

// Answers whether the cancelling glyphs may react yet. The guard must be kept between calls: it
// remembers which glyphs were shown last time and where the pointer was when a new one came up.
// Until the pointer has moved away from that spot the answer is false, so a click meant for what
// stood there before does not cancel.
bool destructive_glyphs_armed(DestructiveGlyphGuard& guard, const CardActionPlan& plan, std::optional<Vec2> pointer) {
  std::vector<std::string> shown;
  bool appeared = false;
  for (const CardGlyph& glyph : plan.glyphs) {
    if (!is_destructive(glyph)) continue;
    // Compared by hover text, so Cancel download turning into Discard download counts as a new
    // glyph and starts the wait again.
    appeared = appeared || std::find(guard.shown.begin(), guard.shown.end(), glyph.hover_text) == guard.shown.end();
    shown.push_back(glyph.hover_text);
  }
  guard.shown = std::move(shown);
  // With no pointer, resting becomes empty and the glyphs are ready at once.
  if (appeared) guard.resting = pointer;
  if (guard.resting) {
    const Vec2 moved = pointer ? *pointer - *guard.resting : Vec2{};
    // Measured from the resting spot, not from the last call, so slow movement adds up; 3 across
    // and 4 down count as 5. Exactly the settle distance is not enough, and a pointer that leaves
    // ends the wait.
    if (!pointer || std::hypot(moved.x, moved.y) > kPointerSettleDistance) guard.resting.reset();
  }
  return !guard.resting;
}

}  // namespace tolvane::ui
