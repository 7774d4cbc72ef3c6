#pragma once
// Font files the system's font configuration knows by family name.

#include <filesystem>
#include <string_view>
#include <vector>

namespace tolvane::platform {

// The files holding a face of the family (its name compared as the font configuration does),
// each file once, the one with the most regular face (upright, normal weight) first. On Linux the
// answer of fontconfig; on Windows always empty, since fonts are found in its Fonts folder.
std::vector<std::filesystem::path> font_files_for_family(std::string_view family);

}  // namespace tolvane::platform
