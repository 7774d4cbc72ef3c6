// The release notes' line classes, the list-item link split and the rate-limit choice, including
// hostile notes: very long lines, nested markers, bytes that are not UTF-8 and links of other
// schemes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/widgets/release_notes_model.h"

namespace tolvane::ui {
namespace {

using K = NotesLineKind;

// Runs text through the line splitter and classifier and compares the kind, the text and the link
// of each line. The helper serves the cases that must give exactly one line, and other tests call
// the splitter directly to count lines. The remaining tests cover the checks for blank or
// unfetched notes, the label made from a link, and the split that separates a list item's text
// from its closing link.
NotesLine line_of(std::string_view notes) {
  const std::vector<NotesLine> lines = release_notes_lines(notes);
  // ASSERT_EQ cannot be used in a function that returns a value, so the check goes on after a
  // failure and the next line guards front() against an empty list.
  EXPECT_EQ(lines.size(), 1u) << notes;
  return lines.empty() ? NotesLine{} : lines.front();
}

TEST(ReleaseNotesLines, ClassOfEachLine) {
  struct Case {
    std::string line;
    NotesLine expected;
  };
  // A heading drops its whole first run of "#", with or without a blank after it, while a list
  // marker needs the blank and only one marker and one blank are removed. A link is split off only
  // if it starts with https and ends the line. The changelog prefix needs both its colon and a
  // blank after it.
  const std::vector<Case> cases = {
      {"   ", {K::Space, "", ""}},
      {"## What's Changed", {K::Heading, "What's Changed", ""}},
      {"#Title", {K::Heading, "Title", ""}},
      {"###", {K::Heading, "", ""}},
      {"#", {K::Heading, "", ""}},
      {"  #### Deep  ", {K::Heading, "Deep", ""}},
      {"# # Nested", {K::Heading, "# Nested", ""}},
      {"*", {K::Plain, "*", ""}},
      {"-", {K::Plain, "-", ""}},
      {"*bold*", {K::Plain, "*bold*", ""}},
      {"-dash", {K::Plain, "-dash", ""}},
      {"* Faster start by @ana in https://github.com/kesmark/photo/pull/12",
       {K::ListItem, "Faster start by @ana", "https://github.com/kesmark/photo/pull/12"}},
      {"- Fix in https://x.test/a in https://x.test/pull/7",
       {K::ListItem, "Fix in https://x.test/a", "https://x.test/pull/7"}},
      {"* Fix in https://x.test/pull/7 and more", {K::ListItem, "Fix in https://x.test/pull/7 and more", ""}},
      {"* * nested marker", {K::ListItem, "* nested marker", ""}},
      {"- - - rule", {K::ListItem, "- - rule", ""}},
      {"*  two blanks", {K::ListItem, " two blanks", ""}},
      {"* see javascript:alert(1)", {K::ListItem, "see javascript:alert(1)", ""}},
      {"* read in file:///etc/passwd", {K::ListItem, "read in file:///etc/passwd", ""}},
      {"* docs in http://plain.test/1", {K::ListItem, "docs in http://plain.test/1", ""}},
      {"**Full Changelog**: https://github.com/kesmark/photo/compare/v1...v2",
       {K::Changelog, "", "https://github.com/kesmark/photo/compare/v1...v2"}},
      {"**Full Changelog**:    https://x.test/c   ", {K::Changelog, "", "https://x.test/c"}},
      {"**Full Changelog**:https://x.test/c", {K::Plain, "**Full Changelog**:https://x.test/c", ""}},
      {"**Full Changelog**: javascript:alert(1)", {K::Changelog, "", "javascript:alert(1)"}},
      {"**Full Changelog** https://x.test/c", {K::Plain, "**Full Changelog** https://x.test/c", ""}},
      {"Some `code` and [a link](https://x.test)", {K::Plain, "Some `code` and [a link](https://x.test)", ""}},
      {"\xe2\x80\x83 em-space trimmed \xc2\xa0", {K::Plain, "em-space trimmed", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(line_of(c.line), c.expected) << c.line;
}

TEST(ReleaseNotesLines, LineEndings) {
  const std::string lf = "## Title\n\n* one\nlast";
  const std::string crlf = "## Title\r\n\r\n* one\r\nlast";
  EXPECT_EQ(release_notes_lines(lf), release_notes_lines(crlf));
  const std::vector<NotesLine> lines = release_notes_lines(lf);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].kind, K::Space);
  EXPECT_EQ(lines[3], (NotesLine{K::Plain, "last", ""}));
  // A final LF ends its line and does not open another one, so "a\n\n" has two lines, the second
  // of them empty.
  EXPECT_EQ(release_notes_lines("a\n").size(), 1u) << "no line after a final LF";
  EXPECT_EQ(release_notes_lines("a\n\n").size(), 2u);
  EXPECT_EQ(release_notes_lines("a\rb").front().text, "a\rb") << "a lone CR is no line break";
  EXPECT_TRUE(release_notes_lines("").empty());
}

TEST(ReleaseNotesLines, HostileInputStaysWhole) {
  const std::string long_line(200'000, 'x');
  EXPECT_EQ(line_of(long_line), (NotesLine{K::Plain, long_line, ""}));
  const std::string long_heading = std::string(100'000, '#') + " deep";
  EXPECT_EQ(line_of(long_heading), (NotesLine{K::Heading, "deep", ""}));
  // Only the first marker is taken off, so ten thousand of them still make one list item.
  const std::string many_markers = [] {
    std::string s;
    for (int i = 0; i < 10'000; ++i) s += "* ";
    return s + "item";
  }();
  EXPECT_EQ(line_of(many_markers).kind, K::ListItem);
  // Bytes that are not UTF-8 are carried as they are; trimming never splits them.
  EXPECT_EQ(line_of("\xff\xfe broken \xc3"), (NotesLine{K::Plain, "\xff\xfe broken \xc3", ""}));
  EXPECT_EQ(line_of("* \xc3 in https://x.test/pull/\xff"),
            (NotesLine{K::ListItem, "\xc3", "https://x.test/pull/\xff"}));
  // The explicit length keeps the zero byte, at which a plain literal would end.
  EXPECT_EQ(line_of(std::string("a\0b", 3)).text, std::string("a\0b", 3));
  EXPECT_EQ(release_notes_lines(std::string(50'000, '\n')).size(), 50'000u);
}

TEST(ReleaseNotesLines, EmptyNotesAreOnlyWhiteSpace) {
  EXPECT_TRUE(release_notes_empty(""));
  // Notes made only of white space count as empty here, whereas notes_were_rate_limited accepts
  // nothing but a string of length zero.
  EXPECT_TRUE(release_notes_empty(" \r\n\t\n "));
  EXPECT_FALSE(release_notes_empty("#"));
  EXPECT_FALSE(release_notes_empty("\xff"));
}

TEST(ReleaseNotesLines, RateLimitedOnlyWhenNothingWasFetched) {
  EXPECT_TRUE(notes_were_rate_limited(""));
  EXPECT_FALSE(notes_were_rate_limited(" "));
  EXPECT_FALSE(notes_were_rate_limited("\n"));
}

TEST(ReleaseNotesLinks, LabelIsTheLastPathSegment) {
  EXPECT_EQ(notes_link_label("https://github.com/kesmark/photo/pull/12"), "#12");
  // With nothing after the last slash only the "#" remains, and a link without a slash is used
  // whole.
  EXPECT_EQ(notes_link_label("https://x.test/"), "#");
  EXPECT_EQ(notes_link_label("nohost"), "#nohost");
}

TEST(ReleaseNotesLinks, SplitUsesTheLastMarker) {
  // The marker alone is enough for a split, even with nothing after the scheme.
  const ListItemParts bare = split_list_item("Fix in https://");
  EXPECT_EQ(bare.text, "Fix");
  EXPECT_EQ(bare.link, "https://");
  const ListItemParts none = split_list_item("in https://x.test");
  EXPECT_EQ(none.text, "in https://x.test") << "the marker needs a blank before \"in\"";
  EXPECT_FALSE(none.link);
}

}  // namespace
}  // namespace tolvane::ui
