#pragma once
// Named fonts and the families that list them in fallback order: what the text engine draws with.

#include <functional>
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

// Gives a font when it is first needed; null when there is none.
using FontLoader = std::function<SharedRegisteredFont()>;

// A font read only when a character needs it: a character that no font before it in the family
// has, and that either no font after it has or `wanted_for` names (the characters the font is for,
// which it would draw in place of a later font). Once read, it is chosen like any other font.
struct OnNeedFont {
  FontLoader load;
  bool (*wanted_for)(char32_t c) = nullptr;  // none: only what no later font has
};

struct FontDefinitions {
  std::map<std::string, SharedRegisteredFont, std::less<>> fonts;  // font name -> registered font
  // Font name -> how to read it, for fonts read only when a character needs them. A name in
  // `fonts` is taken from there instead.
  std::map<std::string, OnNeedFont, std::less<>> loaded_on_need;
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
// "Symbols" face. With `arabic` null and `arabic_on_need` given, "Arabic" is listed in the same
// place and read on need.
FontDefinitions build_font_definitions(const FontDefinitions& defaults, SharedRegisteredFont cjk,
                                       SharedRegisteredFont arabic, OnNeedFont arabic_on_need = {});

}  // namespace tolvane::ui
