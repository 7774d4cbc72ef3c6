/*
 * Splits a product name into two coloured parts when it ends with the family word; otherwise the
 * whole name is the first part and the second is empty.
 */
#include "ui/app/wordmark.h"

namespace tolvane::ui {

Wordmark product_wordmark_layout(const model::ProfileApp& app, float size, bool dark_theme) {
  Wordmark mark;
  // Letter spacing follows the size: 20 gives -0.6.
  mark.letter_spacing = -0.03F * size;
  const model::Rgb plain = dark_theme ? model::Rgb{0xff, 0xff, 0xff} : model::Rgb{0x00, 0x00, 0x00};
  const model::Rgb shade = dark_theme ? app.light : app.dark;
  std::string first = app.name;
  std::string second;
  if (app.name.ends_with(kFamilyWord)) {
    first.resize(app.name.size() - kFamilyWord.size());
    second = kFamilyWord;
  }
  mark.first = {std::move(first), plain};
  mark.second = {std::move(second), shade};
  return mark;
}

}  // namespace tolvane::ui
