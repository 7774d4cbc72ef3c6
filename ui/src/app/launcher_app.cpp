/*
 * Builds the launcher's starting state from a backend, the stored settings and the setup hooks.
 * The active profile is read first, because the rows, the wait for a catalog and the marking of
 * seen apps depend on it. Language and fonts are settled while the settings are still the
 * function's own, and the backend is asked about its host before it moves into the state.
 */
#include "ui/app/launcher_app.h"

#include <tuple>
#include <utility>

#include "feed/feed_address.h"
#include "model/brand_profile.h"
#include "ui/app/seen_key.h"
#include "ui/i18n/language.h"

namespace tolvane::ui {
namespace {

// The language in the settings wins, then the setup's hook, then the system's own.
const LanguageCatalog& construction_language(const Settings& settings, const LauncherSetup& setup) {
  if (const LanguageCatalog* chosen = language_by_code(settings.language)) return *chosen;
  return setup.system_language ? setup.system_language() : system_language();
}

// Apps present at the first run under a catalog profile never count as new; only apps a later
// catalog brings do.
void mark_first_run_seen(const model::BrandProfile& profile, KesSettings& settings) {
  // Without a catalog the flag stays unset, so the first start under one still marks its apps.
  if (!profile.catalog_override || settings.seen_initialized) return;
  for (const model::ProfileApp& app : profile.apps) settings.seen_apps.insert(seen_key(app.id));
  settings.seen_initialized = true;
}

}  // namespace

// One row per app, in the profile's order; each is built with the snapshot as well as the app.
std::vector<AppRow> profile_rows(const model::ProfileSnapshot& profile) {
  std::vector<AppRow> rows;
  for (const model::ProfileApp& app : profile->apps) rows.push_back(new_app_row(profile, app));
  return rows;
}

const std::string& launcher_id(const LauncherApp& app) { return app.profile->launcher.id; }

LauncherApp new_launcher_app(std::unique_ptr<Backend> backend, Settings settings, const LauncherSetup& setup) {
  LauncherApp app;
  app.profile = model::active_profile();
  const LanguageCatalog& language = construction_language(settings, setup);
  // The font language is set only once its face has loaded; otherwise the fonts are installed with
  // the field's initial value.
  if (language.cjk_fonts != CjkFontNeed::None && setup.load_cjk_face && setup.load_cjk_face(language)) {
    app.font_language = &language;
  }
  if (setup.install_fonts) setup.install_fonts(app.font_language);
  app.load_cjk_face = setup.load_cjk_face;

  const native::HostFacts facts = backend->reveal_label();
  app.reveal_label = facts.label;
  app.installs_supported = facts.installs_supported;
  app.self_update_supported = facts.self_update_supported;
  std::tie(app.platform_os, app.platform_arch) = backend->target_platform();
  // Moved last, since the calls above still go through the local pointer.
  app.backend = std::move(backend);

  app.apps = profile_rows(app.profile);
  app.awaiting_catalog = setup.await_first_catalog && app.profile->catalog_override;
  app.unsigned_test_channel = feed::allow_unsigned_from_env(setup.environment);
  app.settings = std::move(settings);
  // Must follow the move above, as it changes the settings the app keeps.
  mark_first_run_seen(*app.profile, app.settings.kesmark);
  return app;
}

}  // namespace tolvane::ui
