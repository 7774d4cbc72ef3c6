/*
 * Builds the table of fonts and the ordered list of font names for each family.
 * default_font_definitions gives the base set; build_font_definitions adds variable-font instances
 * at fixed axis values, then the optional CJK and Arabic fonts, then the symbols. Order within a
 * family is the fallback order, so the sequence of the appends decides which font draws a
 * character that several have.
 */
#include "ui/text/font_families.h"

#include <array>
#include <utility>

#include "ui/text/embedded_fonts.h"

namespace tolvane::ui {
namespace {

using Axes = std::initializer_list<std::pair<std::string_view, float>>;

// One named setting of an embedded variable font and the family it leads. Several instances share
// the same bytes and differ only in their axes.
struct Instance {
  std::string_view name;
  std::span<const std::uint8_t> (*data)();
  Axes axes;
  std::string_view family;
};

// Borrows the bytes without copying them, so they must outlive the font. This suits data built
// into the program, not a temporary buffer.
SharedRegisteredFont embedded(std::span<const std::uint8_t> bytes, std::vector<VariationCoordinate> variations) {
  auto font = std::make_shared<RegisteredFont>();
  font->bytes = FontBytes::borrowed(bytes);
  font->variations = std::move(variations);
  return font;
}

}  // namespace

// Accepts four printable ASCII characters, where spaces may only pad the end: "wght" and "ab  "
// pass, while "a bc", " abc" and "wgh" do not.
bool valid_variation_tag(std::string_view tag) {
  if (tag.size() != 4) return false;
  bool space_seen = false;
  for (std::size_t i = 0; i < tag.size(); ++i) {
    const char c = tag[i];
    if (c == ' ') {
      if (i == 0) return false;
      space_seen = true;
    } else if (c < 0x21 || c > 0x7e || space_seen) {
      return false;
    }
  }
  return true;
}

std::vector<VariationCoordinate> variation_coordinates(std::span<const std::pair<std::string_view, float>> axes) {
  std::vector<VariationCoordinate> result;
  for (const auto& [tag, value] : axes) {
    // A malformed tag is dropped and the remaining axes still apply. The check also guarantees the
    // four characters copied below.
    if (!valid_variation_tag(tag)) continue;
    VariationCoordinate coordinate;
    for (std::size_t i = 0; i < 4; ++i) coordinate.tag[i] = tag[i];
    coordinate.value = value;
    result.push_back(coordinate);
  }
  return result;
}

FontDefinitions default_font_definitions() {
  FontDefinitions defaults;
  defaults.fonts.emplace("Default", embedded(inter_font_data(), {}));
  defaults.fonts.emplace("DefaultMono", embedded(geist_mono_font_data(), {}));
  defaults.families.emplace(std::string(kProportionalFamily), std::vector<std::string>{"Default"});
  defaults.families.emplace(std::string(kMonospaceFamily), std::vector<std::string>{"DefaultMono"});
  return defaults;
}

FontDefinitions build_font_definitions(const FontDefinitions& defaults, SharedRegisteredFont cjk,
                                       SharedRegisteredFont arabic, OnNeedFont arabic_on_need) {
  const std::array<Instance, 7> instances{{
      {"Inter", inter_font_data, {{"wght", 400.0f}, {"opsz", 14.0f}}, kProportionalFamily},
      {"Inter-Medium", inter_font_data, {{"wght", 500.0f}, {"opsz", 14.0f}}, "medium"},
      {"Inter-SemiBold", inter_font_data, {{"wght", 600.0f}, {"opsz", 14.0f}}, "semibold"},
      {"Archivo-Display", archivo_font_data, {{"wght", 620.0f}, {"wdth", 118.0f}}, "display"},
      {"GeistMono", geist_mono_font_data, {{"wght", 400.0f}}, kMonospaceFamily},
      {"GeistMono-Medium", geist_mono_font_data, {{"wght", 500.0f}}, "mono"},
      {"GeistMono-Bold", geist_mono_font_data, {{"wght", 700.0f}}, "mono-bold"},
  }};

  FontDefinitions result = defaults;
  // The default proportional fonts are placed behind each instance, the monospace ones included.
  // With the stock defaults, "medium" starts as "Inter-Medium", "Default".
  std::vector<std::string> fallbacks;
  if (const auto found = defaults.families.find(kProportionalFamily); found != defaults.families.end()) {
    fallbacks = found->second;
  }
  for (const Instance& instance : instances) {
    const std::vector<std::pair<std::string_view, float>> axes(instance.axes);
    result.fonts.insert_or_assign(std::string(instance.name), embedded(instance.data(), variation_coordinates(axes)));
    std::vector<std::string> list{std::string(instance.name)};
    list.insert(list.end(), fallbacks.begin(), fallbacks.end());
    result.families.insert_or_assign(std::string(instance.family), std::move(list));
  }
  const auto append_everywhere = [&](const char* name, SharedRegisteredFont font) {
    // A null font is not listed at all, so no family names a font that was not supplied.
    if (!font) return;
    result.fonts.insert_or_assign(name, std::move(font));
    // Covers the seven instance families; other families taken over from the defaults keep their
    // lists unchanged.
    for (const Instance& instance : instances) result.families[std::string(instance.family)].emplace_back(name);
  };
  append_everywhere("CJK", std::move(cjk));
  append_everywhere("Arabic", std::move(arabic));
  // Used only when no Arabic font is registered yet and a loader is set. The name enters the
  // families now, at the place an already loaded font would have had, while the font itself is
  // left to the loader.
  if (!result.fonts.contains("Arabic") && arabic_on_need.load) {
    result.loaded_on_need.insert_or_assign("Arabic", std::move(arabic_on_need));
    for (const Instance& instance : instances) result.families[std::string(instance.family)].emplace_back("Arabic");
  }
  // Last, so that it only draws what no other face has: its letters would not match Inter's.
  append_everywhere("Symbols", embedded(symbol_font_data(), {}));
  return result;
}

}  // namespace tolvane::ui
