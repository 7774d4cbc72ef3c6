#pragma once
// The pictures that went over their decoder's limit, kept in the cache folder so that a later start
// does not spend the limit on them again. One identity a line, after a first line naming the file
// and the version of Tolvane that wrote it: a file another version wrote is started afresh, as that
// version's decoders may draw (or refuse) differently. At most kMaxRefusedPictures are kept, the
// oldest dropped first.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

#include "native/store/store.h"
#include "ui/toolkit/image_cache.h"

namespace tolvane::launcher {

inline constexpr std::size_t kMaxRefusedPictures = 4096;

// cache/"refused-pictures.txt"
std::filesystem::path refused_pictures_path(const native::UserDirs& dirs);

// Reads `path` now (a missing or unreadable file holds nothing) and writes it again, whole and
// atomically, each time a picture is remembered; a failed write is logged and the picture is still
// remembered for this run.
// `limit`: how many are kept.
std::unique_ptr<ui::RefusedPictures> refused_pictures_file(std::filesystem::path path, std::string_view version,
                                                           std::size_t limit = kMaxRefusedPictures);

}  // namespace tolvane::launcher
