#pragma once
// How the window framework opens its window: its title, size, icon, renderer choice and picture
// decoding. Both the framework and the window it opens read these.

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "application_id.h"
#include "base/rgba_image.h"
#include "platform/process.h"
#include "window_renderer.h"

namespace tolvane::launcher {

struct WindowOptions {
  std::string title = "Tolvane";
  std::string app_id = std::string(kApplicationId);  // X11 class and instance name; unused elsewhere
  int width = 1120;                                  // inner size, points (times the display scale)
  int height = 760;
  int min_width = 720;
  int min_height = 500;
  bool decorated = false;  // the system's title bar and border; the UI draws its own frame
  bool hidden = false;
  std::optional<RgbaImage> icon;
  // The adapter selector's low-power preference; none: no selector, the renderer's own choice.
  std::optional<bool> adapter_low_power = false;
  // The renderer's switches; none: those of the environment (renderer_switches).
  std::optional<RendererSwitches> renderer;
  std::array<float, 4> background = {0.086f, 0.094f, 0.110f, 1.0f};  // clear colour, RGBA 0..1
  // Where the pictures refused as over their decoder's limit are kept; none: for this run only.
  std::optional<std::filesystem::path> refused_pictures;
  // The child that decodes pictures within a budget; none: the picture cache's worker thread
  // decodes them in this process.
  std::optional<platform::Command> picture_decoder;
};

}  // namespace tolvane::launcher
