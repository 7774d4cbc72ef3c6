/*
 * Splits release notes written in Markdown into lines, each with a kind, a text and a link, for a
 * view to draw. release_notes_lines cuts at line ends and classify decides each kind by its first
 * characters.
 */
#include "ui/widgets/release_notes_model.h"

#include "base/trim.h"

namespace tolvane::ui {
namespace {

constexpr std::string_view kChangelogPrefix = "**Full Changelog**: ";  // 20 bytes
constexpr std::string_view kLinkMarker = " in https://";

NotesLine classify(std::string_view line) {
  line = trim_unicode_whitespace(line);
  if (line.empty()) return {NotesLineKind::Space, {}, {}};
  // Any leading # makes a heading, with or without a space after it: "### Fixed" gives "Fixed",
  // and a line of # signs alone gives an empty heading.
  if (line.front() == '#') {
    const std::size_t text_at = line.find_first_not_of('#');
    const std::string_view rest = text_at == std::string_view::npos ? std::string_view() : line.substr(text_at);
    return {NotesLineKind::Heading, std::string(trim_unicode_whitespace(rest)), {}};
  }
  // Trimming has already turned a bare "* " into "*", which ends here as plain text.
  if (line.size() == 1) return {NotesLineKind::Plain, std::string(line), {}};
  if (line.starts_with("* ") || line.starts_with("- ")) {
    const ListItemParts parts = split_list_item(line.substr(2));
    return {NotesLineKind::ListItem, std::string(parts.text), std::string(parts.link.value_or(""))};
  }
  if (line.starts_with(kChangelogPrefix)) {
    return {NotesLineKind::Changelog, {}, std::string(trim_unicode_whitespace(line.substr(kChangelogPrefix.size())))};
  }
  return {NotesLineKind::Plain, std::string(line), {}};
}

}  // namespace

std::vector<NotesLine> release_notes_lines(std::string_view notes) {
  std::vector<NotesLine> lines;
  while (!notes.empty()) {
    const std::size_t end = notes.find('\n');
    std::string_view line = notes.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(classify(line));
    // Has to leave here: npos + 1 wraps to 0, which would remove nothing and loop forever. Notes
    // that end in a line break add no extra empty line.
    if (end == std::string_view::npos) break;
    notes.remove_prefix(end + 1);
  }
  return lines;
}

bool release_notes_empty(std::string_view notes) { return trim_unicode_whitespace(notes).empty(); }

// The parts are views into item, so the caller has to keep its text alive or copy them, as
// classify does.
ListItemParts split_list_item(std::string_view item) {
  const std::size_t at = item.rfind(kLinkMarker);
  if (at == std::string_view::npos) return {item, std::nullopt};
  const std::string_view link = item.substr(at + 4);  // from "https://"
  // A space after the address means the sentence goes on, so the item stays whole.
  if (link.substr(8).find(' ') != std::string_view::npos) return {item, std::nullopt};
  return {item.substr(0, at), link};
}

// Keeps what follows the last slash: "pull/42" becomes "#42".
std::string notes_link_label(std::string_view link) {
  const std::size_t slash = link.rfind('/');
  std::string label = "#";
  label.append(slash == std::string_view::npos ? link : link.substr(slash + 1));
  return label;
}

bool notes_were_rate_limited(std::string_view notes) { return notes.empty(); }

}  // namespace tolvane::ui
