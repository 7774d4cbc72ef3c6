#pragma once
// Start-up seeding outside catalog mode: every built-in app's latest known release from what
// earlier runs left on disk (feed.json and the release source's cache), before the window opens.

namespace tolvane::native {

class Backend;

// Reads files, never the network; reports AppCheck per seeded app, then FeedRefreshed when the
// cached feed was read. Does nothing in catalog mode.
void seed_builtin_apps(const Backend& backend);

}  // namespace tolvane::native
