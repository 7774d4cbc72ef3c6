#pragma once
// Start-up seeding outside catalog mode: every built-in app's latest known release from what
// earlier runs left on disk (feed.json and the release source's cache), before the window opens.

#include "model/brand_profile.h"

namespace tolvane::native {

class Backend;

// Reads files, never the network; reports AppCheck per seeded app, then FeedRefreshed when the
// cached feed was read. Does nothing when `profile`, the one in force at start-up, is in catalog
// mode.
void seed_builtin_apps(const Backend& backend, const model::BrandProfile& profile);

}  // namespace tolvane::native
