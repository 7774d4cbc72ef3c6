#pragma once
// Release notes as the launcher shows them: GitHub's Markdown read line by line into the few kinds
// of line the generated notes use (headings, list items ending in a pull-request link, the
// full-changelog link); everything else is shown as typed. The drawing lives in release_notes.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::ui {

enum class NotesLineKind : std::uint8_t {
  Space,      // an empty line: 2 pt of room
  Heading,    // "#" lines of any level, the marks dropped; 6 pt of room before it
  ListItem,   // "* " or "- ": a bullet, the text and an optional link
  Changelog,  // "**Full Changelog**: address": a link; 6 pt of room before it
  Plain,      // anything else, trimmed
};

struct NotesLine {
  NotesLineKind kind = NotesLineKind::Plain;
  std::string text;  // heading, item or plain text
  std::string link;  // the item's pull-request address or the changelog address; empty when none

  friend bool operator==(const NotesLine&, const NotesLine&) = default;
};

// The lines of `notes` (split at LF, a CR before it dropped, no line after a final LF).
std::vector<NotesLine> release_notes_lines(std::string_view notes);

// True when the notes hold nothing but white space: they are shown as "No notes were published
// with this release.".
bool release_notes_empty(std::string_view notes);

// A list item after its marker: the text before the last " in https://" and the address from
// "https://" on, when that address holds no blank; else the whole item and no link.
struct ListItemParts {
  std::string_view text;
  std::optional<std::string_view> link;
};
ListItemParts split_list_item(std::string_view item);

// "#" and the address's last path segment ("#12" of ".../pull/12"), the whole address without "/".
std::string notes_link_label(std::string_view link);

// The GitHub form of the notes dialog: notes of zero bytes were not fetched (the request limit).
bool notes_were_rate_limited(std::string_view notes);

}  // namespace tolvane::ui
