#pragma once
// Reading the screenshot cache of the details pages: the bytes of a downloaded picture under the
// name the toolkit's picture cache keys it by, or why it could not be downloaded.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/app/launcher_app.h"

namespace tolvane::ui {

// A downloaded picture: its source name for the toolkit's picture cache and its bytes, shared
// with the screenshot cache (never copied).
struct PictureSource {
  std::string address;  // "bytes://screenshots/{app id}/{picture name}.jpg"
  std::shared_ptr<const std::string> bytes;
};

// The picture when its download has finished; none while it is outstanding, failed or not asked for.
std::optional<PictureSource> screenshot_image(const LauncherApp& app, std::string_view app_id,
                                              std::string_view picture_name);

// The failure text of a picture whose download failed; none otherwise.
std::optional<std::string> screenshot_error(const LauncherApp& app, std::string_view app_id,
                                            std::string_view picture_name);

}  // namespace tolvane::ui
