// The EditableText interface of a text field: what a client types, inserts or deletes goes to
// the frame loop as the field's whole new text.

#include <cstdint>
#include <string>
#include <string_view>

#include "accessibility_linux.h"

namespace tolvane::platform {

// Turns each edit into one SetValue request that carries the complete new text, put together from
// the field's value in the current tree. The tree itself is not touched here, and a true reply
// means that the request is queued. The clipboard calls do nothing.
int handle_editable_text(AtspiObjects& objects, sd_bus_message* message, const AccessibleNode& n, const char* member,
                         sd_bus_error* error) {
  const std::string_view m(member);
  const std::string& text = n.value;
  if (m == "SetTextContents") {
    const char* contents = nullptr;
    if (sd_bus_message_read(message, "s", &contents) < 0) return -EINVAL;
    objects.request(AccessibleAction::SetValue, n.id, contents);
    return reply_with(message, "b", 1);
  }
  if (m == "InsertText") {
    std::int32_t position = 0;
    const char* inserted = nullptr;
    std::int32_t length = 0;
    if (sd_bus_message_read(message, "isi", &position, &inserted, &length) < 0) return -EINVAL;
    // A negative length takes the whole inserted string.
    std::string piece = length < 0 ? std::string(inserted) : character_range(inserted, 0, length);
    // Inserting "X" at 2 into "abcd" joins "ab", "X" and "cd"; the end -1 stands for the rest of
    // the text.
    objects.request(AccessibleAction::SetValue, n.id,
                    character_range(text, 0, position) + piece + character_range(text, position, -1));
    return reply_with(message, "b", 1);
  }
  if (m == "DeleteText") {
    std::int32_t start = 0;
    std::int32_t end = 0;
    if (sd_bus_message_read(message, "ii", &start, &end) < 0) return -EINVAL;
    // Deleting 1 to 3 from "hello" joins "h" and "lo": the start goes, the end stays.
    objects.request(AccessibleAction::SetValue, n.id, character_range(text, 0, start) + character_range(text, end, -1));
    return reply_with(message, "b", 1);
  }
  if (m == "CopyText") return reply_empty(message);
  if (m == "CutText" || m == "PasteText") return reply_with(message, "b", 0);
  return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_METHOD, "no method %s.%s here", kEditableText, member);
}

}  // namespace tolvane::platform
