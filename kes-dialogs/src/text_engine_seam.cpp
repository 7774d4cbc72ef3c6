#include "bidi/text_engine_seam.h"

namespace tolvane::bidi {

std::unique_ptr<SectionInPart> TextMeasurer::begin_section(std::string_view, const FontId&) { return nullptr; }

// Never called: no section was begun.
SectionPart TextMeasurer::continue_section(SectionInPart&, std::size_t) { return {}; }

}  // namespace tolvane::bidi
