/*
 * Supplies the settings page with its labels, drop-down entries and small layout and language
 * decisions, and draws nothing itself. The label functions serve both the closed drop-down and,
 * through the matching items functions, its list, so the two cannot disagree.
 */
#include "ui/views/settings_page_model.h"

#include "ui/i18n/message_template.h"

namespace tolvane::ui {

// An exact fit stays on one line: a label of 100, a control of 180 and spacing of 8 wrap at 287
// available but not at 288.
bool settings_row_wraps(float label_width, float min_control_width, float spacing, float available_width) {
  return label_width + min_control_width + spacing > available_width;
}

std::string language_label(std::string_view code, const LanguageCatalog* installed_cjk) {
  const LanguageCatalog* catalog = language_by_code(code);
  if (catalog == nullptr) return std::string(tr("Auto"));
  if (catalog->cjk_fonts == CjkFontNeed::None) return std::string(catalog->native_name);
  // Only the one language whose face is installed gets both names; the other CJK languages fall
  // through to the English name.
  if (installed_cjk != nullptr && installed_cjk->code == catalog->code) {
    return fill_placeholders("{english} ({native})",
                             {{"english", catalog->english_name}, {"native", catalog->native_name}});
  }
  // Without its face the native name would show as empty boxes.
  return std::string(catalog->english_name);
}

ComboItems<std::string> language_combo_items(const LanguageCatalog* installed_cjk) {
  ComboItems<std::string> items{{"auto", std::string(tr("Auto"))}};
  for (const LanguageCatalog& language : kLanguages) {
    items.emplace_back(std::string(language.code), language_label(language.code, installed_cjk));
  }
  return items;
}

// Any value but Never reads as automatic, so an interval that the list does not offer still has a
// label.
std::string check_mode_label(CheckEvery every) {
  return std::string(every == CheckEvery::Never ? tr("Only when I ask") : tr("Automatically"));
}

ComboItems<CheckEvery> check_mode_items() {
  return {{CheckEvery::Hour, check_mode_label(CheckEvery::Hour)},
          {CheckEvery::Never, check_mode_label(CheckEvery::Never)}};
}

std::string package_kind_label(std::optional<model::PackageKind> kind) {
  using model::PackageKind;
  if (!kind) return std::string(tr("System package (recommended)"));
  switch (*kind) {
    case PackageKind::Msi:
      return std::string(tr("Installer (.msi)"));
    case PackageKind::PortableZip:
      return std::string(tr("Portable (.zip)"));
    case PackageKind::Dmg:
      return std::string(tr("Disk image (.dmg)"));
    case PackageKind::AppImage:
      return std::string(tr("AppImage"));
    case PackageKind::Deb:
      return std::string(tr("Debian package (.deb)"));
    case PackageKind::Rpm:
      return std::string(tr("RPM package (.rpm)"));
    case PackageKind::Flatpak:
      return std::string(tr("Flatpak bundle"));
    case PackageKind::TarGz:
      return std::string(tr("Tarball (.tar.gz)"));
  }
  // Reached only by a value outside the listed kinds. Leaving out a default case lets compilers
  // warn when a new kind has no label.
  return {};
}

// The empty first entry means no preference. Kinds left out here still have a label, which the
// closed drop-down needs if one is stored.
ComboItems<std::optional<model::PackageKind>> package_kind_items() {
  using model::PackageKind;
  ComboItems<std::optional<PackageKind>> items;
  for (const std::optional<PackageKind> kind :
       {std::optional<PackageKind>{}, std::optional{PackageKind::Deb}, std::optional{PackageKind::Rpm},
        std::optional{PackageKind::Flatpak}, std::optional{PackageKind::AppImage}}) {
    items.emplace_back(kind, package_kind_label(kind));
  }
  return items;
}

std::vector<std::pair<ThemeChoice, std::string_view>> theme_segments(bool rtl) {
  std::vector<std::pair<ThemeChoice, std::string_view>> segments{
      {ThemeChoice::System, "Match system"}, {ThemeChoice::Dark, "Dark"}, {ThemeChoice::Light, "Light"}};
  // Swapping the ends reverses the order only because there are three segments; with four, the
  // middle two would keep their places.
  if (rtl) std::swap(segments.front(), segments.back());
  return segments;
}

// The result may refer to `system` itself, so that catalog must outlive it.
const LanguageCatalog& language_for_setting(std::string_view stored, const LanguageCatalog& system) {
  const LanguageCatalog* catalog = language_by_code(stored);
  return catalog != nullptr ? *catalog : system;
}

}  // namespace tolvane::ui
