#include "platform/system_fonts.h"

namespace tolvane::platform {

// Windows keeps its fonts in the Fonts folder, where the callers look by file name.
std::vector<std::filesystem::path> font_files_for_family(std::string_view) { return {}; }

}  // namespace tolvane::platform
