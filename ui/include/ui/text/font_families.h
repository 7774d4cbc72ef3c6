#pragma once
// Named fonts and the families that list them in fallback order: what the text engine draws with.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/text/registered_font.h"

namespace tolvane::ui {

// The two families every text style can name besides the named ones ("medium", "display", ...).
inline constexpr std::string_view kProportionalFamily = "proportional";
inline constexpr std::string_view kMonospaceFamily = "monospace";

struct FontDefinitions {
  std::map<std::string, SharedRegisteredFont, std::less<>> fonts;  // font name -> registered font
  // Family -> font names; the first is tried first for every character, the rest are fallbacks.
  std::map<std::string, std::vector<std::string>, std::less<>> families;
};

// The engine's own starting point: "Default" (Inter at its default instance) as the whole
// proportional family and "DefaultMono" (Geist Mono at its default instance) as the monospace one.
FontDefinitions default_font_definitions();

// True for four printable ASCII characters with spaces only at the end, e.g. "wght" or "ab  ".
bool valid_variation_tag(std::string_view tag);

// Coordinates from "tag" = value pairs; a pair whose tag is not valid is left out.
std::vector<VariationCoordinate> variation_coordinates(std::span<const std::pair<std::string_view, float>> axes);

// The seven embedded instances and their families on top of `defaults`, then "CJK" and "Arabic"
// appended to every family list when given (non-null), in that order, and last the embedded
// "Symbols" face.
FontDefinitions build_font_definitions(const FontDefinitions& defaults, SharedRegisteredFont cjk,
                                       SharedRegisteredFont arabic);

}  // namespace tolvane::ui
