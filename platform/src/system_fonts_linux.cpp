#include "platform/system_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace tolvane::platform {
namespace {

struct PatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetFree {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct FontSetFree {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct ConfigFree {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

struct Listed {
  std::string file;
  int distance;  // how far the face is from an upright face of normal weight
};

int int_property(FcPattern* pattern, const char* object, int fallback) {
  int value = 0;
  return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

}  // namespace

std::vector<std::filesystem::path> font_files_for_family(std::string_view family) {
  // A configuration of this call's own, not fontconfig's process-wide one: the lookups are few
  // (the start's fallback fonts, a language's CJK face), and loading it anew (a few milliseconds)
  // lets its font caches and parsed files go with it instead of staying for the process's life.
  std::unique_ptr<FcConfig, ConfigFree> config(FcInitLoadConfigAndFonts());
  if (!config) return {};

  std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
  if (!pattern) return {};
  const std::string name(family);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  std::unique_ptr<FcObjectSet, ObjectSetFree> objects(FcObjectSetBuild(FC_FILE, FC_WEIGHT, FC_SLANT, nullptr));
  if (!objects) return {};
  // Listing, not matching: a match always yields some font, a listing only the family's own.
  std::unique_ptr<FcFontSet, FontSetFree> fonts(FcFontList(config.get(), pattern.get(), objects.get()));
  if (!fonts) return {};

  std::vector<Listed> listed;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) continue;
    const int weight = int_property(font, FC_WEIGHT, FC_WEIGHT_REGULAR);
    const int slant = int_property(font, FC_SLANT, FC_SLANT_ROMAN);
    const int distance = std::abs(weight - FC_WEIGHT_REGULAR) + (slant != FC_SLANT_ROMAN ? 1000 : 0);
    listed.push_back({reinterpret_cast<const char*>(file), distance});
  }
  std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.file < b.file;
  });
  std::vector<std::filesystem::path> files;
  for (const Listed& entry : listed) {
    // A configured folder may hold links; the callers read only regular files, so name the target.
    std::error_code error;
    std::filesystem::path path = std::filesystem::canonical(entry.file, error);
    if (error) path = entry.file;
    if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
  }
  return files;
}

}  // namespace tolvane::platform

// fontconfig (2.14) loses a few hundred bytes each time it parses its configuration files.
// LeakSanitizer asks this hook for what to pass over; it is linked into a program exactly when the
// program asks fontconfig, and is never called in a build without the sanitizer.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
