#pragma once
// An app's name as a two-colour wordmark: the product-family word in the app's own shade.

#include <string>

#include "model/brand_profile.h"

namespace tolvane::ui {

// The family word that the wordmark sets apart.
inline constexpr std::string_view kFamilyWord = "Vellum";

// One coloured part of the wordmark.
struct WordmarkSection {
  std::string text;
  model::Rgb colour;

  friend bool operator==(const WordmarkSection&, const WordmarkSection&) = default;
};

// The two sections, drawn on one line in the "display" family with a letter spacing of
// -0.03 × the size.
struct Wordmark {
  WordmarkSection first;   // black on the light theme, white on the dark one
  WordmarkSection second;  // the family word in the app's shade; empty when the name lacks it
  float letter_spacing = 0.0F;

  friend bool operator==(const Wordmark&, const Wordmark&) = default;
};

// The wordmark of `app` at `size` points for the light or the dark theme.
Wordmark product_wordmark_layout(const model::ProfileApp& app, float size, bool dark_theme);

}  // namespace tolvane::ui
