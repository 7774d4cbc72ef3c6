#pragma once
// The pictures of an app's details page in the screenshot cache.

#include "model/brand_profile.h"
#include "ui/app/launcher_app.h"

namespace tolvane::ui {

// Marks the pictures of `details` as asked for when the page opens: a picture not asked for yet
// becomes Pending; a Failed one keeps its failure text, so that its placeholder goes on saying
// what happened (the backend fetches an app's pictures once per run), and is asked for again.
// True when FetchScreenshots is to be sent: some picture was not asked for or had failed.
bool ask_for_pictures(LauncherApp& app, const model::ProfileDetails& details);

}  // namespace tolvane::ui
