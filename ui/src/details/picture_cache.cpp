/*
 * Answers what is known of a screenshot from the app's picture table, without starting a load. The
 * image and the error come from different states of one entry, so at most one of them is present;
 * when both are empty, the picture has neither usable bytes nor a failure to show.
 */
#include "ui/details/picture_cache.h"

namespace tolvane::ui {
namespace {

// The pointer leads into the table and holds only while the entry stays there.
const PictureState* find_picture(const LauncherApp& app, std::string_view app_id, std::string_view picture_name) {
  const auto found = app.pictures.find(PictureKey(app_id, picture_name));
  return found != app.pictures.end() ? &found->second : nullptr;
}

}  // namespace

std::optional<PictureSource> screenshot_image(const LauncherApp& app, std::string_view app_id,
                                              std::string_view picture_name) {
  const PictureState* state = find_picture(app, app_id, picture_name);
  const auto* loaded = state ? std::get_if<picture::Loaded>(state) : nullptr;
  if (!loaded || !loaded->bytes) return std::nullopt;
  // App id and picture name together make the address distinct for each picture.
  std::string address = "bytes://screenshots/";
  address.append(app_id).append("/").append(picture_name).append(".jpg");
  return PictureSource{std::move(address), loaded->bytes};
}

std::optional<std::string> screenshot_error(const LauncherApp& app, std::string_view app_id,
                                            std::string_view picture_name) {
  const PictureState* state = find_picture(app, app_id, picture_name);
  const auto* failed = state ? std::get_if<picture::Failed>(state) : nullptr;
  if (!failed) return std::nullopt;
  return failed->error;
}

}  // namespace tolvane::ui
