// Fitting a line to a width with "…", measured by a stand-in that gives every character (a code
// point) 10 points and the ellipsis 6.

#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"
#include "ui/widgets/text_fit_model.h"

namespace tolvane::ui {
namespace {

// Checks how a line is shortened to a width, using this measurer so that each expected cut can be
// worked out by hand. fit_with_ellipsis cuts at the end of the text; fit_keeping_whole cuts around
// a part, such as a version, that must stay readable, and ends in a plain cut when that can't
// work. Both take the measurer as an argument, so they need no font.
float width_of(std::string_view text) {
  float width = 0.0f;
  // next_code_point moves pos on, so the loop has no step of its own.
  for (std::size_t pos = 0; pos < text.size();) {
    width += next_code_point(text, pos) == U'\u2026' ? 6.0f : 10.0f;
  }
  return width;
}

TEST(FitWithEllipsis, KeepsWhatFitsAndCutsTheRestAtACharacter) {
  struct Case {
    const char* name;
    std::string text;
    float max_width;
    std::string shown;
  };
  // "Install" is 70 wide; at 69 six letters and the ellipsis make 66. At 46, "Not " and the
  // ellipsis would fit exactly, but the space is dropped, leaving 36. At 12 one letter would need
  // 16, so the ellipsis stands alone.
  const Case cases[] = {
      {"fits", "Install", 70.0f, "Install"},
      {"one point short", "Install", 69.0f, "Instal\u2026"},
      {"no room even for the ellipsis", "Install", 5.0f, "\u2026"},
      {"room for the ellipsis alone", "Install", 12.0f, "\u2026"},
      {"the space before the cut goes", "Not supported here", 46.0f, "Not\u2026"},
      {"Arabic letters stay whole", "\u0644\u0627 \u064a\u062f\u0639\u0645", 46.0f, "\u0644\u0627 \u064a\u2026"},
      {"Japanese letters stay whole", "\u30c6\u30b9\u30c8\u30a2\u30d7\u30ea", 36.0f, "\u30c6\u30b9\u30c8\u2026"},
      {"empty", "", 0.0f, ""},
  };
  for (const Case& c : cases) {
    const std::string shown = fit_with_ellipsis(c.text, c.max_width, width_of);
    EXPECT_EQ(shown, c.shown) << c.name;
    // Left out are uncut texts and the lone ellipsis, which is returned even when it is wider than
    // the room: 6 against 5.
    if (shown != c.text && shown != "\u2026") {
      EXPECT_LE(width_of(shown), c.max_width) << c.name;
    }
  }
}

TEST(FitKeepingWhole, CutsTheWordsBeforeTheVersionNeverTheVersion) {
  struct Case {
    const char* name;
    std::string text;
    std::string whole;
    float max_width;
    std::string shown;
  };
  // " 1.4.2" takes 60 and the ellipsis 6, so 146 leaves 80 for "Update t". At 76 one letter is
  // left; below that the version stands alone, 50 wide, until it doesn't fit either. With words
  // behind the version the cut comes at the end: 100 - 6 holds the nine characters of "1.4.2 akt".
  const Case cases[] = {
      {"fits", "Update to 1.4.2", "1.4.2", 150.0f, "Update to 1.4.2"},
      // "Update to 1.4.…" was what a plain cut gave here.
      {"the words are cut", "Update to 1.4.2", "1.4.2", 146.0f, "Update t\u2026 1.4.2"},
      {"down to a character", "Update to 1.4.2", "1.4.2", 76.0f, "U\u2026 1.4.2"},
      {"then the version alone", "Update to 1.4.2", "1.4.2", 60.0f, "1.4.2"},
      {"the version alone wider than the room: a plain cut", "Update to 1.4.2", "1.4.2", 20.0f, "U\u2026"},
      {"the words after the version give way first", "1.4.2 aktualisieren", "1.4.2", 100.0f, "1.4.2 akt\u2026"},
      {"down to the version", "1.4.2 aktualisieren", "1.4.2", 60.0f, "1.4.2\u2026"},
      {"with words on both sides", "Retry 2.0 now", "2.0", 106.0f, "Retry 2.0\u2026"},
      {"Arabic", "\u062a\u062d\u062f\u064a\u062b \u0625\u0644\u0649 1.4.2", "1.4.2", 96.0f,
       "\u062a\u062d\u062f\u2026 1.4.2"},
      {"no version in the text: a plain cut", "Update to 1.4.2", "2.0", 69.0f, "Update\u2026"},
      {"no version given", "Update to 1.4.2", "", 69.0f, "Update\u2026"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit_keeping_whole(c.text, c.whole, c.max_width, width_of), c.shown) << c.name;
  }
}

}  // namespace
}  // namespace tolvane::ui
