#pragma once
// Data files built into the program (see model/CMakeLists.txt): the built-in catalog document and
// the icon image of every built-in product.

#include <string_view>

namespace tolvane::model::embedded {

extern const std::string_view builtin_catalog;

extern const std::string_view icon_tolvane;
extern const std::string_view icon_photo;
extern const std::string_view icon_vector;
extern const std::string_view icon_layout;
extern const std::string_view icon_light;
extern const std::string_view icon_motion;
extern const std::string_view icon_film;
extern const std::string_view icon_audio;
extern const std::string_view icon_art;
extern const std::string_view icon_glyph;
extern const std::string_view icon_write;
extern const std::string_view icon_sheet;
extern const std::string_view icon_slides;
extern const std::string_view icon_pdf;
extern const std::string_view icon_cad;
extern const std::string_view icon_ostrel;

}  // namespace tolvane::model::embedded
