// The Text interface of a text field or a label: its characters, by offset and by boundary, and
// where they lie (the whole control's box: the tree holds no glyph positions).

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "accessibility_linux.h"

namespace tolvane::platform {

// Answers a call on the Text interface by testing the member name against one method after
// another; each branch reads its own arguments and sends the reply. Property reads go through
// append_text_property instead. Both take the string from node_text and measure it with
// character_count, so that offsets count characters, not bytes. Arguments that cannot be read give
// -EINVAL, and an unmatched name fills in the bus error.
int handle_text(AtspiObjects& objects, sd_bus_message* message, const AccessibleNode& n, const char* member,
                sd_bus_error* error) {
  const std::string_view m(member);
  const std::string& text = node_text(n);
  const std::int32_t count = character_count(text);
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::uint32_t kind = 0;
  const AccessibleBounds screen = objects.screen_bounds(n);
  if (m == "GetText") {
    if (sd_bus_message_read(message, "ii", &a, &b) < 0) return -EINVAL;
    return reply_with(message, "s", character_range(text, a, b).c_str());
  }
  if (m == "GetCharacterAtOffset") {
    if (sd_bus_message_read(message, "i", &a) < 0) return -EINVAL;
    const std::string c = character_range(text, a, a + 1);
    std::int32_t code = 0;
    if (!c.empty()) {
      const auto lead = static_cast<unsigned char>(c[0]);
      // The lead byte tells how many UTF-8 continuation bytes follow, each adding six bits. For C3
      // A9, extra is 1, the lead keeps 3, and (3 << 6) | 0x29 gives 233.
      const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
      code = extra == 0 ? lead : lead & (0x3F >> extra);
      for (std::size_t i = 1; i < c.size(); ++i) code = (code << 6) | (static_cast<unsigned char>(c[i]) & 0x3F);
    }
    return reply_with(message, "i", code);
  }
  if (m == "GetTextAtOffset" || m == "GetTextBeforeOffset" || m == "GetTextAfterOffset" || m == "GetStringAtOffset") {
    if (sd_bus_message_read(message, "iu", &a, &kind) < 0) return -EINVAL;
    // Characters one by one (boundary 0); any other unit is the whole text, a single line.
    std::int32_t start = 0;
    std::int32_t end = count;
    if (kind == 0) {
      const std::int32_t at = m == "GetTextBeforeOffset" ? a - 1 : m == "GetTextAfterOffset" ? a + 1 : a;
      // Clamping keeps both ends within the text: with five characters, offset 5 gives start 5 and
      // end 5, an empty range.
      start = std::clamp(at, 0, count);
      end = std::min(start + 1, count);
    } else if ((m == "GetTextBeforeOffset" && a <= count) || (m == "GetTextAfterOffset")) {
      // Nothing lies before or after the single unit, so the range is empty, at 0 or at count.
      start = end = m == "GetTextAfterOffset" ? count : 0;
    }
    return reply_with(message, "sii", character_range(text, start, end).c_str(), start, end);
  }
  if (m == "GetNSelections") return reply_with(message, "i", 0);
  if (m == "GetSelection") return reply_with(message, "ii", 0, 0);
  if (m == "AddSelection" || m == "RemoveSelection" || m == "SetSelection" || m == "SetCaretOffset") {
    return reply_with(message, "b", 0);
  }
  if (m == "GetDefaultAttributes" || m == "GetDefaultAttributeSet") return reply_with(message, "a{ss}", 0);
  // The first 0 is the number of dictionary entries; the other two values are one run spanning the
  // whole text.
  if (m == "GetAttributes" || m == "GetAttributeRun") return reply_with(message, "a{ss}ii", 0, 0, count);
  if (m == "GetAttributeValue") return reply_with(message, "s", "");
  if (m == "GetCharacterExtents" || m == "GetRangeExtents") {
    return reply_with(message, "iiii", static_cast<std::int32_t>(screen.x), static_cast<std::int32_t>(screen.y),
                      static_cast<std::int32_t>(screen.width), static_cast<std::int32_t>(screen.height));
  }
  if (m == "GetOffsetAtPoint") return reply_with(message, "i", -1);
  return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_METHOD, "no method %s on a text", member);
}

int append_text_property(sd_bus_message* reply, const AccessibleNode& n, std::string_view name) {
  // Returning 0 here appends nothing, as for an unknown name.
  if (!has_text(n)) return 0;
  if (name == "CharacterCount") return sd_bus_message_append(reply, "v", "i", character_count(node_text(n)));
  if (name == "CaretOffset") {
    // The caret is reported after the last character while the control has focus.
    return sd_bus_message_append(reply, "v", "i", n.states.focused ? character_count(node_text(n)) : 0);
  }
  return 0;
}

}  // namespace tolvane::platform
